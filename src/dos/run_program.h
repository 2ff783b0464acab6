// Running another program as DOS's load-and-execute does: the program gets
// the caller's handles, the environment and the current directory, and the
// caller waits until it has ended.
#pragma once

namespace dos {

// Runs the host file `host_program` with `tail` as its one argument (the
// tail exactly as given, blanks and all: no shell splits or expands it) and
// waits for it. Nothing of the outcome is reported: a missing program
// returns at once, and neither a failed start nor the exit status is seen.
// The program starts with SIGINT, SIGHUP and SIGPIPE at their defaults.
void RunProgram(const char* host_program, const char* tail);

}  // namespace dos
