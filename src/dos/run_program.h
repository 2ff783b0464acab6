// Running another program as DOS's load-and-execute does: the program gets
// the caller's handles, the environment and the current directory, and the
// caller waits until it has ended.
//
// On a host the door must also end what it starts: the caller may hang up
// (SIGHUP), break (SIGINT) or the board may end the door (SIGTERM) while the
// program waits on a key. So each program runs in a process group of its
// own, which gets the signal that came; whatever of the group is still there
// after a short wait is killed, and the door goes on (or ends) within two
// seconds of the signal.
#pragma once

#include <signal.h>

namespace dos {

// Runs the host file `host_program` with `tail` as its one argument (the
// tail exactly as given, blanks and all: no shell splits or expands it) and
// `environment` (as for execve), and waits for it. Nothing of the outcome is
// reported: a missing program returns at once, and neither a failed start
// nor the exit status is seen. The program starts with SIGINT, SIGHUP,
// SIGTERM and SIGPIPE at their defaults, in a process group of its own.
void RunProgram(const char* host_program, const char* tail, char* const* environment);

// Ends the program RunProgram is running, if any: `signal_number` to its
// process group, SIGKILL to what is left of the group after a second, and
// back once the group is gone. Async-signal-safe.
void EndRunningProgram(int signal_number);

}  // namespace dos
