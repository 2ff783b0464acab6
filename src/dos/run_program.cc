#include "dos/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dos/idle_limit.h"
#include "dos/signals.h"
#include "dos/sysop_log.h"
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

// Whether output to the caller's line can wait on the caller (a socket, a
// terminal, a pipe), as output to a file or device cannot.
bool OutputCanWait(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  return S_ISSOCK(st.st_mode) || S_ISFIFO(st.st_mode) || (S_ISCHR(st.st_mode) && isatty(fd));
}

// How many bytes wait on the line for the caller to read: a socket's send
// queue (SIOCOUTQ, the same request as TIOCOUTQ), a pipe's contents; -1 for
// a terminal, whose queue the other side holds.
long QueuedOnLine(int fd) {
  struct stat st;
  int queued = 0;
  if (fstat(fd, &st) != 0) return -1;
  if (S_ISSOCK(st.st_mode) && ioctl(fd, TIOCOUTQ, &queued) == 0) return queued;
  if (S_ISFIFO(st.st_mode) && ioctl(fd, FIONREAD, &queued) == 0) return queued;
  return -1;
}

bool LineTakesOutput(int fd) {
  struct pollfd out = {fd, POLLOUT, 0};
  // A line whose far end is gone takes nothing, but a write to it fails at
  // once rather than waiting.
  return poll(&out, 1, 0) != 0 && out.revents != 0;
}

// Reads a small /proc file whole into `text` (zero-terminated); false when
// it cannot be read. No heap: the door allocates nothing once it runs.
bool ReadProcFile(const char* path, char* text, size_t capacity) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t got = 0;
  for (;;) {
    const ssize_t n = read(fd, text + got, capacity - 1 - got);
    if (n > 0 && got + static_cast<size_t>(n) < capacity - 1) {
      got += static_cast<size_t>(n);
      continue;
    }
    if (n > 0) got += static_cast<size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  close(fd);
  text[got] = 0;
  return true;
}

// What the program's processes (the process and its children, below it)
// have written so far, as /proc counts it; -1 when /proc does not tell.
long long WrittenBy(pid_t pid, int depth = 0) {
  char path[64];
  char text[512];
  std::snprintf(path, sizeof path, "/proc/%d/io", static_cast<int>(pid));
  if (!ReadProcFile(path, text, sizeof text)) return -1;
  const char* field = std::strstr(text, "wchar: ");
  if (field == nullptr) return -1;
  long long written = std::strtoll(field + 7, nullptr, 10);
  if (depth >= 8) return written;
  std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", static_cast<int>(pid),
                static_cast<int>(pid));
  if (!ReadProcFile(path, text, sizeof text)) return written;
  for (char* p = text; *p != 0;) {
    char* end = nullptr;
    const long child = std::strtol(p, &end, 10);
    if (end == p) break;
    const long long more = WrittenBy(static_cast<pid_t>(child), depth + 1);
    if (more > 0) written += more;
    p = end;
  }
  return written;
}

// A caller who stopped reading: the caller's line has taken no output for
// the idle limit while the program's writes waited on it. Any progress
// counts: room on the line, a change in what waits on it (a slow caller
// reads some), a write of the program's finished. On a terminal line only
// the last two are seen, so there a single write must finish within the
// limit (at 2400 baud, 128 KB take some nine minutes).
class StalledLine {
 public:
  explicit StalledLine(pid_t pid)
      : pid_(pid),
        limit_ms_(IdleLimitMilliseconds()),
        watched_(limit_ms_ >= 0 && OutputCanWait(STDOUT_FILENO) && WrittenBy(pid) >= 0) {
    since_ = MonotonicMilliseconds();
  }
  bool watched() const { return watched_; }
  // How often to look, in milliseconds.
  long Tick() const {
    const long ms = limit_ms_ / 8;
    return ms < 50 ? 50 : ms > 1000 ? 1000 : ms;
  }
  bool Stalled() {
    const long now = MonotonicMilliseconds();
    const long long written = WrittenBy(pid_);
    const long queued = QueuedOnLine(STDOUT_FILENO);
    if (LineTakesOutput(STDOUT_FILENO) || written != written_ || queued != queued_) {
      written_ = written;
      queued_ = queued;
      since_ = now;
      return false;
    }
    return now - since_ >= limit_ms_;
  }

 private:
  pid_t pid_;
  int limit_ms_;
  bool watched_;
  long since_ = 0;
  long long written_ = -1;
  long queued_ = -1;
};

// Waits for the program's end, one of the held signals, or the caller's
// line closing (counted as SIGHUP: a program writing nothing to a dropped
// socket would otherwise work on for nobody) or taking no output for the
// idle limit (counted the same: a program held by a caller who stopped
// reading would hold the drive's work lock for ever); returns at once when
// one has already come. Signals are let through only inside the wait, so
// none can slip in between the test and the wait.
void WaitForEndOrSignal(pid_t pid, const sigset_t& unheld) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  const short line_gone = LineGoneEvents(STDIN_FILENO);
  StalledLine stall(pid);
  for (;;) {
    if (Reap(pid) || BreakSignalled() || HangupSignalled()) break;
    struct pollfd wanted[2];
    nfds_t count = 0;
    if (pidfd >= 0) wanted[count++] = {pidfd, POLLIN, 0};
    if (line_gone != 0) wanted[count++] = {STDIN_FILENO, line_gone, 0};
    // Without a pidfd (an old kernel) the end is looked for five times a second.
    long tick_ms = pidfd >= 0 ? -1 : 200;
    if (stall.watched() && (tick_ms < 0 || stall.Tick() < tick_ms)) tick_ms = stall.Tick();
    struct timespec tick = {tick_ms / 1000, (tick_ms % 1000) * 1000000L};
    const int ready = ppoll(wanted, count, tick_ms < 0 ? nullptr : &tick, &unheld);
    if (ready > 0 && line_gone != 0 &&
        (wanted[count - 1].revents & (line_gone | POLLHUP | POLLERR)) != 0) {
      NoteHangup();
    }
    if (stall.watched() && !Reap(pid) && stall.Stalled()) {
      LogForSysop(std::string(program_invocation_short_name) +
                  ": the caller's line took none of a program's output " + IdleLimitText() +
                  ": the call counts as ended");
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
  const bool found = stat(host_program, &st) == 0;
  if (!found || !S_ISREG(st.st_mode)) {
    LogForSysop(std::string(program_invocation_short_name) + ": could not start " + host_program +
                ": " + (found ? "no plain file" : strerror(errno)));
    return;
  }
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
    LogForSysop(std::string(program_invocation_short_name) + ": could not start " + host_program +
                ": " + strerror(errno));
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
    if (HangupSignalled()) {
      // The caller went in the middle of a command: what it made may be
      // half done, and the sysop may want to look at it.
      LogForSysop(std::string(program_invocation_short_name) + ": the call ended while " +
                  host_program + " ran \"" + tail + "\"; it was ended too");
    }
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
