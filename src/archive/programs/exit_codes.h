// Exit codes shared by every archiver of ours, so that a board's scripts
// (and the door) read one set whichever format ran.
#pragma once

namespace archive {

enum ExitCode {
  kExitOk = 0,
  kExitMemberProblem = 1,  // some member was not served, or a filespec matched nothing
  kExitNoArchive = 2,      // the archive is missing, unreadable or not of the format
  kExitUsage = 3,          // the command line makes no sense
  kExitOutputFailed = 4,   // the caller's output could not be written
  kExitStopped = 5,  // stopped early: a file could not be written, or the run's limit was passed
};

}  // namespace archive
