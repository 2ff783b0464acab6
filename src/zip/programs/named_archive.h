// Opening the archive a PKZIP or PKUNZIP command line names.
#pragma once

#include <string>

#include "archive/archive_file.h"
#include "dos/caller_output.h"
#include "zip/zip_archive.h"

namespace zip {

struct OpenedArchive {
  archive::HostArchiveFile file;
  ZipArchive archive;
};

// Maps `dos_name` through the board's drive map and opens it as a ZIP. On
// failure writes one line ("PKZIP: C:\FILES\GAMES.ZIP: file not found") and
// returns false; a drive map that cannot be started is reported on
// standard error instead, as every program of ours reports it.
bool OpenNamedArchive(const char* program, const std::string& dos_name, OpenedArchive* opened,
                      dos::CallerOutput* out);

}  // namespace zip
