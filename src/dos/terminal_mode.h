// The caller's terminal while the door runs.
//
// DOS echoes and edits console input itself; a board's terminal (a cooked
// pty: canonical input, echo, CR LF made of every LF) would echo a second
// time, keep ^H and double every CR. So the door takes the terminal on
// standard input into a mode of its own for its run: no echo, no canonical
// input, no translation in or out. Ctrl-C still raises SIGINT (a break);
// the quit and suspend keys are plain data, so a caller cannot stop the door.
// Every way out puts the settings back as they were found.
//
// A program the door starts runs in a process group of its own; while it
// runs it is the terminal's foreground group, so that it can read the
// caller's keys and Ctrl-C reaches it, as DOS hands the keyboard to the
// program it runs.
#pragma once

#include <sys/types.h>

namespace dos {

// When `fd` is a terminal, saves its settings and puts it into the door's
// mode. Returns whether it did.
bool EnterRawTerminal(int fd);
// Puts back the settings EnterRawTerminal saved; nothing when none are
// saved. Async-signal-safe.
void RestoreTerminal();

// True when the door's process group is the foreground group of its
// controlling terminal on standard input.
bool HoldsTerminal();
// Makes `group` the foreground group of that terminal. Async-signal-safe
// (a child calls it before exec).
void GiveTerminalTo(pid_t group);
// Makes the door's own group the foreground again, when it gave the
// terminal away. Async-signal-safe.
void TakeTerminalBack();

}  // namespace dos
