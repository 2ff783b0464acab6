// What PKZIP and PKUNZIP share: their exit codes, the archive name as
// they take it, and opening the archive a command line names.
#pragma once

#include <string>

#include "dos/caller_output.h"
#include "zip/archive_file.h"
#include "zip/zip_archive.h"

namespace zip {

// Exit codes of both programs.
enum ExitCode {
  kExitOk = 0,
  kExitMemberProblem = 1,   // some member was not served, or a filespec matched nothing
  kExitNoArchive = 2,       // the archive is missing, unreadable or no ZIP
  kExitUsage = 3,           // the command line makes no sense
  kExitOutputFailed = 4,    // the caller's output could not be written
};

// The archive's DOS name with ".ZIP" added when its last component has no
// extension, as PKZIP and PKUNZIP take a base name.
std::string WithZipExtension(const std::string& dos_name);

struct OpenedArchive {
  PosixArchiveFile file;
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
