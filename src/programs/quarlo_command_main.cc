// quarlo-command: the command interpreter that a board links as
// C:\COMMAND.COM; see docs/shell.md.
#include "shell/shell.h"

int main(int argc, char** argv) { return shell::RunInterpreter(argc, argv); }
