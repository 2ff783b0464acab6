// Which descriptor is the caller's line. The first program on the line
// (the door) names its standard output in QUARLO_CALLER_LINE for the
// programs it starts; each of them then knows its own output for the
// caller's, and a pipe between two programs, a file a command writes or
// the null device for something else. A program started with no name
// given is the first on the line: its standard output, as it was at the
// start, is the caller.
#pragma once

namespace dos {

// Names the line in the environment for the programs this one starts,
// unless it was named for this one. The door calls it before it makes its
// programs' environment, the interpreter before it wires a redirection or
// a pipe.
void NameCallerLine();

// True when `fd` is the caller's line.
bool IsCallerLine(int fd);

}  // namespace dos
