// Opening the archive a PKZIP or PKUNZIP command line names, and the
// caller's output the programs write to.
#pragma once

#include <string>

#include "archive/archive_file.h"
#include "dos/caller_output.h"
#include "zip/zip_archive.h"

namespace zip {

struct OpenedArchive {
  archive::PosixArchiveFile file;
  ZipArchive archive;
};

// Maps `dos_name` through the drive map and opens it as a ZIP. On failure
// writes one line ("PKZIP: C:\FILES\GAMES.ZIP: file not found") and
// returns false.
bool OpenNamedArchive(const char* program, const std::string& dos_name, OpenedArchive* opened,
                      dos::CallerOutput* out);

// The caller's output for a program: standard output, with SIGPIPE off so
// that a hung-up caller shows as a failed write.
void PrepareProgramOutput();

}  // namespace zip
