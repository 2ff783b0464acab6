// The command interpreter that the door starts as C:\COMMAND.COM, with the
// tail "/C command line" as its one argument.
#pragma once

namespace shell {

// Runs the line of the tail in argv (parameters joined by blanks, as DOS
// gives a program its command tail). Returns the exit status: 0, or not 0
// after an error. A tail without /C, or a start outside every mapped drive,
// is a set-up error: a message on standard error and status 2.
int RunInterpreter(int argc, char** argv);

}  // namespace shell
