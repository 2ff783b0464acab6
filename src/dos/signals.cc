/*
 * Turns signals into flags to poll or into an orderly end of the process. OnBreak and OnHangup
 * only set g_break and g_hangup, which stay set until ClearSignalFlags; OnTerminate and OnCrash
 * clean up within the handler and finish in EndWith. SignalHandlers and BreakAfterKeyWait both
 * install through Handle, which saves the earlier disposition for putting back.
 */
#include "dos/signals.h"

#include <initializer_list>

#include "dos/pending_line.h"
#include "dos/run_program.h"
#include "dos/temporary_file.h"
#include "dos/terminal_mode.h"
#include "dos/work_directory.h"

namespace dos {

namespace {

volatile sig_atomic_t g_break = 0;
volatile sig_atomic_t g_hangup = 0;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void OnBreak(int) { g_break = 1; }
void OnHangup(int) { g_hangup = 1; }

// Ends with the signal that came, once nothing of the door is left behind.
void EndWith(int signal_number) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  // A signal is blocked while its own handler runs, so raise would only leave it pending;
  // unblocked and at its default, it ends the process here.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

void OnTerminate(int signal_number) {
  RemoveTemporaryFileNow();
  // This may wait about two seconds (100 rounds of 20 ms), so the temporary file goes before it.
  EndRunningProgram(SIGTERM);
  SettlePendingLineNow();
  RemoveWorkDirectoryNow();
  TakeTerminalBack();
  RestoreTerminal();
  EndWith(signal_number);
}

void OnCrash(int signal_number) {
  RemoveTemporaryFileNow();
  // SIGKILL from the start, so a program that ignores gentler signals does not use up the grace
  // second.
  EndRunningProgram(SIGKILL);
  SettlePendingLineNow();
  RemoveWorkDirectoryNow();
  TakeTerminalBack();
  RestoreTerminal();
  EndWith(signal_number);
}

void Handle(int signal_number, void (*handler)(int), struct sigaction* saved) {
  struct sigaction action = {};
  action.sa_handler = handler;
  // While one of the door's handlers ends the process, no other runs.
  sigemptyset(&action.sa_mask);
  if (handler != SIG_IGN) {
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    sigaddset(&action.sa_mask, SIGINT);
  }
  action.sa_flags = 0;  // no SA_RESTART: a waiting read must return
  sigaction(signal_number, &action, saved);
}

}  // namespace

bool BreakSignalled() { return g_break != 0; }
bool HangupSignalled() { return g_hangup != 0; }
void NoteHangup() { g_hangup = 1; }

void ClearSignalFlags() {
  g_break = 0;
  g_hangup = 0;
}

BreakAfterKeyWait::BreakAfterKeyWait() {
  struct sigaction current;
  // A null new action only asks. Under SignalHandlers, or a second object of this class, OnBreak
  // is found here and this one stays unarmed.
  if (sigaction(SIGINT, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  Handle(SIGINT, OnBreak, &saved_);
  armed_ = true;
}

BreakAfterKeyWait::~BreakAfterKeyWait() {
  if (armed_) sigaction(SIGINT, &saved_, nullptr);
}

void BreakAfterKeyWait::EndForBreak() {
  if (armed_ && g_break) EndWith(SIGINT);
}

void SignalHandlers::Install() {
  // Installing twice would save the door's own handlers as the earlier ones, and Restore would
  // then put those back.
  if (installed_) return;
  Handle(SIGINT, OnBreak, &saved_int_);
  Handle(SIGHUP, OnHangup, &saved_hup_);
  Handle(SIGTERM, OnTerminate, &saved_term_);
  Handle(SIGPIPE, SIG_IGN, &saved_pipe_);
  for (int i = 0; i < 5; ++i) Handle(kCrashSignals[i], OnCrash, &saved_crash_[i]);
  installed_ = true;
}

void SignalHandlers::Restore() {
  if (!installed_) return;
  sigaction(SIGINT, &saved_int_, nullptr);
  sigaction(SIGHUP, &saved_hup_, nullptr);
  sigaction(SIGTERM, &saved_term_, nullptr);
  sigaction(SIGPIPE, &saved_pipe_, nullptr);
  for (int i = 0; i < 5; ++i) sigaction(kCrashSignals[i], &saved_crash_[i], nullptr);
  installed_ = false;
}

// Crash signals are left out: a memory fault whose signal is blocked ends the process without
// running OnCrash.
void HeldSignals(sigset_t* set) {
  sigemptyset(set);
  sigaddset(set, SIGINT);
  sigaddset(set, SIGHUP);
  sigaddset(set, SIGTERM);
}

void ResetSignalsForChild() {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGHUP, SIGTERM, SIGPIPE}) {
    sigaction(signal_number, &action, nullptr);
  }
  for (int signal_number : kCrashSignals) sigaction(signal_number, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  // Unblocking comes last: a SIGTERM let through earlier would run OnTerminate in the child and
  // clean up what the door still uses.
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace dos
