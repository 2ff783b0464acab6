#include "dos/terminal_mode.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace dos {

namespace {

// Written once before the terminal changes and read by signal handlers.
struct termios g_saved;
volatile sig_atomic_t g_saved_fd = -1;
volatile sig_atomic_t g_given = 0;

// Changing the terminal from outside its foreground group raises SIGTTOU,
// which would stop the door; with SIGTTOU held the change is made.
class TtouHeld {
 public:
  TtouHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTTOU);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~TtouHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  TtouHeld(const TtouHeld&) = delete;
  TtouHeld& operator=(const TtouHeld&) = delete;

 private:
  sigset_t previous_;
};

int SetAttributes(int fd, const struct termios& settings) {
  // TCSANOW: waiting for the output to drain would hang on a caller who
  // stopped reading.
  int result;
  do {
    result = tcsetattr(fd, TCSANOW, &settings);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

bool EnterRawTerminal(int fd) {
  if (g_saved_fd >= 0) return true;
  struct termios settings;
  if (!isatty(fd) || tcgetattr(fd, &settings) != 0) return false;
  g_saved = settings;
  cfmakeraw(&settings);
  settings.c_lflag |= ISIG;
  settings.c_cc[VQUIT] = _POSIX_VDISABLE;
  settings.c_cc[VSUSP] = _POSIX_VDISABLE;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  TtouHeld held;
  if (SetAttributes(fd, settings) != 0) return false;
  g_saved_fd = fd;
  return true;
}

void RestoreTerminal() {
  if (g_saved_fd < 0) return;
  TtouHeld held;
  SetAttributes(g_saved_fd, g_saved);
}

bool HoldsTerminal() {
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground >= 0 && foreground == getpgrp();
}

void GiveTerminalTo(pid_t group) {
  TtouHeld held;
  if (tcsetpgrp(STDIN_FILENO, group) == 0) g_given = 1;
}

void TakeTerminalBack() {
  if (!g_given) return;
  TtouHeld held;
  tcsetpgrp(STDIN_FILENO, getpgrp());
  g_given = 0;
}

}  // namespace dos
