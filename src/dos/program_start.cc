/*
 * Takes a program from its start to a usable drive map and command tail. StartDriveMap needs its
 * order: the current directory is read first, the map is loaded with it, and only then can it be
 * entered. The first step to fail fills *error and ends the call; on success *error is left alone.
 */
#include "dos/program_start.h"

#include <signal.h>

#include "dos/drive_map.h"
#include "dos/host_files.h"
#include "dos/sysop_log.h"

namespace dos {

namespace {

// The mapped drives as the variables that set them. (With no variable set,
// drive C is the start directory, which then cannot lie outside it.)
std::string DriveList(const DriveMap& drives) {
  std::string list;
  for (int d = 0; d < kDriveCount; ++d) {
    if (!drives.IsMapped(d)) continue;
    // Unmapped drives are skipped before this, so no stray comma appears; d = 2 adds
    // "QUARLO_DRIVE_C=" and its root.
    if (!list.empty()) list += ", ";
    list += "QUARLO_DRIVE_";
    list += static_cast<char>('A' + d);
    list += '=';
    list += drives.Root(d);
  }
  return list;
}

}  // namespace

bool StartDriveMap(DriveMap* drives, std::string* error) {
  std::string cwd;
  if (int host_error = Host().CurrentDirectory(&cwd); host_error != 0) {
    *error = "cannot tell the current directory: " + HostErrorText(host_error);
    return false;
  }
  std::string map_error;
  if (!drives->LoadFromEnvironment(cwd, &map_error)) {
    *error = "drive map: " + map_error;
    return false;
  }
  if (!drives->EnterHostDirectory(cwd)) {
    *error = "started in " + cwd + ", which lies outside every mapped drive (" +
             DriveList(*drives) + "); start it in a directory of one of them, or map a drive to it";
    return false;
  }
  return true;
}

void ReportSetUpError(std::string_view program, std::string_view problem) {
  std::string line;
  line.append(program);
  line += ": ";
  line.append(problem);
  LogForSysop(line);
}

std::string JoinArguments(int argc, char** argv) {
  std::string tail;
  // Empty for argc 0 or 1. Blanks inside an argument are kept unquoted, so "a b" and "c" give the
  // same tail as three arguments.
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

void IgnoreBrokenPipe() { signal(SIGPIPE, SIG_IGN); }

}  // namespace dos
