#include "dos/run_program.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "dos/signals.h"
#include "dos/terminal_mode.h"

namespace dos {

namespace {

// The running program's process group (its pid), 0 when none runs; read by
// the signal handlers.
volatile sig_atomic_t g_group = 0;
volatile sig_atomic_t g_reaped = 0;

constexpr long kPollMilliseconds = 20;
constexpr int kGraceRounds = 50;  // a second before SIGKILL
constexpr int kKillRounds = 50;   // and at most another second after it

void Sleep(long milliseconds) {
  struct timespec pause = {0, milliseconds * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// Reaps the program itself when it has ended; true once it is reaped.
bool Reap(pid_t pid) {
  if (g_reaped) return true;
  int status = 0;
  const pid_t got = waitpid(pid, &status, WNOHANG);
  if (got == pid || (got < 0 && errno == ECHILD)) g_reaped = 1;
  return g_reaped != 0;
}

// Reaps whatever of the program's processes ended after the program itself:
// as the children's subreaper (below) the door gets them, where init might
// leave them as zombies for a second or more, and a group of zombies is
// still a group to kill(2).
void ReapOrphans() {
  int status = 0;
  while (waitpid(-1, &status, WNOHANG) > 0) {
  }
}

bool GroupGone(pid_t group) {
  ReapOrphans();
  return kill(-group, 0) != 0 && errno == ESRCH;
}

// What on the caller's line shows that the caller is gone, with nothing
// taken from it: a socket's far end closing (RDHUP) or a terminal hanging
// up (HUP, always reported). A pipe or file gives none: its end is where
// scripted input stops, and the program may finish before the door reads
// it. 0 with no line to watch.
short LineGoneEvents(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return 0;
  if (S_ISSOCK(st.st_mode)) return POLLRDHUP;
  if (S_ISCHR(st.st_mode) && isatty(fd)) return POLLHUP;
  return 0;
}

// Waits for the program's end, one of the held signals, or the caller's
// line closing (counted as SIGHUP: a program writing nothing to a dropped
// socket would otherwise work on for nobody); returns at once when one has
// already come. Signals are let through only inside the wait, so none can
// slip in between the test and the wait.
void WaitForEndOrSignal(pid_t pid, const sigset_t& unheld) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  const short line_gone = LineGoneEvents(STDIN_FILENO);
  for (;;) {
    if (Reap(pid) || BreakSignalled() || HangupSignalled()) break;
    struct pollfd wanted[2];
    nfds_t count = 0;
    if (pidfd >= 0) wanted[count++] = {pidfd, POLLIN, 0};
    if (line_gone != 0) wanted[count++] = {STDIN_FILENO, line_gone, 0};
    // Without a pidfd (an old kernel) the end is looked for five times a second.
    struct timespec tick = {0, 200 * 1000000L};
    const int ready = ppoll(wanted, count, pidfd >= 0 ? nullptr : &tick, &unheld);
    if (ready > 0 && line_gone != 0 &&
        (wanted[count - 1].revents & (line_gone | POLLHUP | POLLERR)) != 0) {
      NoteHangup();
    }
  }
  if (pidfd >= 0) close(pidfd);
}

}  // namespace

void EndRunningProgram(int signal_number) {
  const pid_t group = g_group;
  if (group <= 0) return;
  kill(-group, signal_number);
  kill(-group, SIGCONT);  // a stopped program could not act on it
  for (int round = 0; round < kGraceRounds + kKillRounds; ++round) {
    Reap(group);
    if (g_reaped && GroupGone(group)) return;
    if (round == kGraceRounds) kill(-group, SIGKILL);
    Sleep(kPollMilliseconds);
  }
}

void RunProgram(const char* host_program, const char* tail, char* const* environment) {
  struct stat st;
  if (stat(host_program, &st) != 0 || !S_ISREG(st.st_mode)) return;
  char* const argv[] = {const_cast<char*>(host_program), const_cast<char*>(tail), nullptr};

  // Nothing may arrive between the start and the note of the program's
  // group, or a handler could not end it.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  if (BreakSignalled() || HangupSignalled()) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return;
  }
  // What the program leaves behind when it ends comes to the door, so that
  // the door can see its group end (GroupGone).
  static const bool subreaper = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  (void)subreaper;
  const bool foreground = HoldsTerminal();
  const pid_t child = fork();
  if (child < 0) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return;
  }
  if (child == 0) {
    setpgid(0, 0);
    if (foreground) GiveTerminalTo(getpid());
    ResetSignalsForChild();
    execve(host_program, argv, environment);
    _exit(127);
  }
  setpgid(child, child);  // also here, so that the group exists before either goes on
  if (foreground) GiveTerminalTo(child);
  g_reaped = 0;
  g_group = child;

  sigset_t unheld = previous;
  sigset_t held;
  HeldSignals(&held);
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&held, s)) sigdelset(&unheld, s);
  }
  sigset_t only_held = previous;
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&held, s)) sigaddset(&only_held, s);
  }
  sigprocmask(SIG_SETMASK, &only_held, nullptr);
  WaitForEndOrSignal(child, unheld);
  if (!g_reaped) {
    EndRunningProgram(BreakSignalled() ? SIGINT : SIGHUP);
  } else if (!GroupGone(child)) {
    // A DOS program leaves nothing running when it ends; what it left in
    // the background here would read the caller's keys after the door.
    EndRunningProgram(SIGTERM);
  }
  g_group = 0;
  TakeTerminalBack();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace dos
