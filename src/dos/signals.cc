#include "dos/signals.h"

namespace dos {

namespace {

volatile sig_atomic_t g_break = 0;
volatile sig_atomic_t g_hangup = 0;

void OnBreak(int) { g_break = 1; }
void OnHangup(int) { g_hangup = 1; }

void Handle(int signal_number, void (*handler)(int), struct sigaction* saved) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting read must return
  sigaction(signal_number, &action, saved);
}

}  // namespace

bool BreakSignalled() { return g_break != 0; }
bool HangupSignalled() { return g_hangup != 0; }

void ClearSignalFlags() {
  g_break = 0;
  g_hangup = 0;
}

void SignalHandlers::Install() {
  if (installed_) return;
  Handle(SIGINT, OnBreak, &saved_int_);
  Handle(SIGHUP, OnHangup, &saved_hup_);
  Handle(SIGPIPE, SIG_IGN, &saved_pipe_);
  installed_ = true;
}

void SignalHandlers::Restore() {
  if (!installed_) return;
  sigaction(SIGINT, &saved_int_, nullptr);
  sigaction(SIGHUP, &saved_hup_, nullptr);
  sigaction(SIGPIPE, &saved_pipe_, nullptr);
  installed_ = false;
}

void ResetSignalsForChild() {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGPIPE, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace dos
