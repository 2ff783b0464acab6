// Break, hang-up and termination on a POSIX host.
//
// SIGINT is the caller's (or the sysop's) break request and SIGHUP the end
// of the caller's line. Their handlers only set flags; the door acts on them
// at its next input or output request, as DOS acts on a break, and a program
// the door is running is ended at once (run_program.h). They are installed
// without SA_RESTART, so that a read or write waiting on the caller returns
// when one arrives. SIGPIPE is ignored, so that a dead connection shows as a
// failed write.
//
// SIGTERM (a board's kick, or its follow-up to SIGHUP) ends the door at
// once: the handler removes the program's temporary file (temporary_file.h),
// ends the program the door is running, takes back a cleanup line for a
// file not made (pending_line.h), removes the work directory the door
// worked in (work_directory.h), puts the caller's terminal back as it
// was found, and lets SIGTERM end the process as it would have without a
// handler. A crash does the same before it ends the process,
// so the caller's line never stays in the door's mode and no half-written
// file stays behind.
#pragma once

#include <signal.h>

namespace dos {

// True once SIGINT has arrived while the handlers were installed.
bool BreakSignalled();
// True once SIGHUP has arrived while the handlers were installed.
bool HangupSignalled();
// Counts a hang-up seen on the line itself (it closed while a program ran)
// as SIGHUP's arrival.
void NoteHangup();
// Forgets both, for a program (or a test) that starts afresh.
void ClearSignalFlags();

class SignalHandlers {
 public:
  // Saves the dispositions of SIGINT, SIGHUP, SIGTERM, SIGPIPE and the crash
  // signals and installs the door's. A second Install without Restore
  // changes nothing.
  void Install();
  // Puts back what Install saved; nothing when nothing is installed.
  void Restore();
  bool installed() const { return installed_; }

 private:
  bool installed_ = false;
  struct sigaction saved_int_ = {};
  struct sigaction saved_hup_ = {};
  struct sigaction saved_term_ = {};
  struct sigaction saved_pipe_ = {};
  struct sigaction saved_crash_[5] = {};
};

// For a program that keeps SIGINT at its default while it waits on the
// caller's key (a pager): while one lives, a break ends the wait rather
// than the process (BreakSignalled becomes true), so that the program can
// finish the caller's row first; EndForBreak then ends the process as the
// SIGINT would have. Where SIGINT is handled or ignored it changes nothing.
class BreakAfterKeyWait {
 public:
  BreakAfterKeyWait();
  ~BreakAfterKeyWait();
  BreakAfterKeyWait(const BreakAfterKeyWait&) = delete;
  BreakAfterKeyWait& operator=(const BreakAfterKeyWait&) = delete;
  // Ends the process by SIGINT when one came while this was armed.
  void EndForBreak();

 private:
  bool armed_ = false;
  struct sigaction saved_ = {};
};

// The signals whose handlers run door code: held back while a program is
// being started, and around the waits that must not miss one.
void HeldSignals(sigset_t* set);

// For a child between fork and exec: SIGINT, SIGHUP, SIGTERM, SIGPIPE and
// the crash signals back at their default dispositions and no signal
// blocked, so that the program behaves as it would when started from a
// shell. Async-signal-safe.
void ResetSignalsForChild();

}  // namespace dos
