// Break and hang-up on a POSIX host.
//
// SIGINT is the caller's (or the sysop's) break request and SIGHUP the end
// of the caller's line. The handlers only set flags; the door acts on them
// at its next input or output request, as DOS acts on a break. They are
// installed without SA_RESTART, so that a read or write waiting on the
// caller returns when one arrives. SIGPIPE is ignored, so that a dead
// connection shows as a failed write. SIGTERM is not touched: whatever the
// door was started with stays in force (by default it ends the door at once).
#pragma once

#include <signal.h>

namespace dos {

// True once SIGINT has arrived while the handlers were installed.
bool BreakSignalled();
// True once SIGHUP has arrived while the handlers were installed.
bool HangupSignalled();
// Forgets both, for a program (or a test) that starts afresh.
void ClearSignalFlags();

class SignalHandlers {
 public:
  // Saves the dispositions of SIGINT, SIGHUP and SIGPIPE and installs the
  // door's. A second Install without Restore changes nothing.
  void Install();
  // Puts back what Install saved; nothing when nothing is installed.
  void Restore();
  bool installed() const { return installed_; }

 private:
  bool installed_ = false;
  struct sigaction saved_int_ = {};
  struct sigaction saved_hup_ = {};
  struct sigaction saved_pipe_ = {};
};

// For a child between fork and exec: SIGINT, SIGHUP and SIGPIPE back at
// their default dispositions and no signal blocked, so that the program
// behaves as it would when started from a shell. Async-signal-safe.
void ResetSignalsForChild();

}  // namespace dos
