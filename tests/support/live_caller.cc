/*
 * Starts a program in a session of its own on a pty or a socket and plays the caller and the board
 * against it. The constructor forks and keeps the near end of the line and a pipe for standard
 * error. From then on Pump moves bytes into the two text buffers and Reap records the exit;
 * WaitFor, Finish and EndAsABoardDoes call both in a loop. The session id equals the program's
 * pid, so scans of /proc also find the children it left in that session.
 */
#include "support/live_caller.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace quarlo_test {

namespace {

// One line of /proc/<pid>/stat, cut down to what the session scans compare. A state of Z or X
// means the process has ended, so those scans don't count it as running.
struct ProcessEntry {
  pid_t pid;
  char state;
  pid_t session;
  std::string name;
};

// Every process on the host, from /proc/<pid>/stat.
std::vector<ProcessEntry> Processes() {
  std::vector<ProcessEntry> all;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return all;
  while (dirent* entry = readdir(proc)) {
    // Names that are no number, such as "self", come out of atoi as 0 and are skipped.
    const pid_t pid = static_cast<pid_t>(atoi(entry->d_name));
    if (pid <= 0) continue;
    std::string stat = ReadHostFile(std::string("/proc/") + entry->d_name + "/stat");
    const size_t open = stat.find('(');
    // The name sits in parentheses and may itself hold spaces or parentheses, so the last ')' ends
    // it: "12 (a) b) S 1 12 12" gives the name "a) b", state S and session 12. A process that
    // vanished since readdir reads as an empty string and is skipped.
    const size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    char state = 0;
    int ppid = 0, group = 0, session = 0;
    if (sscanf(stat.c_str() + close + 1, " %c %d %d %d", &state, &ppid, &group, &session) != 4) {
      continue;
    }
    all.push_back(
        {pid, state, static_cast<pid_t>(session), stat.substr(open + 1, close - open - 1)});
  }
  closedir(proc);
  return all;
}

void KillSession(pid_t session) {
  for (const ProcessEntry& p : Processes()) {
    if (p.session == session) kill(p.pid, SIGKILL);
  }
}

}  // namespace

const char* LineName(LineKind kind) {
  switch (kind) {
    case LineKind::kPty:
      return "pty";
    case LineKind::kPtyUnowned:
      return "pty that is no controlling terminal";
    case LineKind::kSocket:
      return "socket";
  }
  return "";
}

bool WritesInto(pid_t pid, const std::string& dir) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
  DIR* listing = opendir(fds.c_str());
  if (listing == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(listing)) {
    // readlink adds no terminator, so the text is built from the returned length. The prefix must
    // match from position 0, and the slash at the end of `dir` keeps "/b/C/" from matching
    // "/b/CX/file".
    char target[4096];
    ssize_t n = readlink((fds + entry->d_name).c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)).rfind(dir, 0) == 0) found = true;
  }
  closedir(listing);
  return found;
}

LiveCaller::LiveCaller(const ScratchBoard& board, LineKind kind, const RunOptions& options,
                       const std::string& program)
    : kind_(kind) {
  std::string path = program.empty() ? BuildDir() + "/quarlo" : program;
  // Strings and pointer arrays are built before the fork, leaving the child little more than
  // system calls to make. The pointers lead into these vectors, which must stay unchanged until
  // execve.
  std::vector<std::string> env_strings = board.Environment(options);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_strings = {path};
  arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::string cwd = board.Path(options.cwd);

  int err_pipe[2];
  if (pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::string slave_name;
  int program_end = -1;
  if (kind != LineKind::kSocket) {
    // Close-on-exec keeps the caller's end out of the program. If the program held a copy, closing
    // the line here would not hang it up.
    line_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (line_ < 0 || grantpt(line_) != 0 || unlockpt(line_) != 0) {
      throw std::runtime_error("no pty");
    }
    slave_name = ptsname(line_);
  } else {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
      throw std::runtime_error("socketpair failed");
    }
    line_ = fds[0];
    program_end = fds[1];
  }

  pid_ = fork();
  if (pid_ == 0) {
    // Has to come before the slave is opened: it makes the child a session leader without a
    // terminal, which is what lets that open claim one. It also makes the session id equal to
    // pid_, on which the session scans rely.
    setsid();
    if (kind != LineKind::kSocket) {
      // The first terminal a session leader opens becomes its controlling one.
      program_end =
          open(slave_name.c_str(), kind == LineKind::kPtyUnowned ? O_RDWR | O_NOCTTY : O_RDWR);
      if (program_end < 0) _exit(125);
    }
    dup2(program_end, 0);
    dup2(program_end, 1);
    dup2(err_pipe[1], 2);
    // Ignored signals and the blocked mask survive execve, so whatever the test runner set is
    // undone here. Otherwise the program might miss a SIGPIPE or SIGHUP that it would get on a
    // board.
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // For a socket, a copy of the program's end left open here would keep the line from ever reading
  // as ended. For a pty the child opened that end itself and this is still -1.
  if (program_end >= 0) close(program_end);
  close(err_pipe[1]);
  err_ = err_pipe[0];
  // Pump reads until EAGAIN and Type must be able to turn to reading when the line is full; both
  // need descriptors that don't block.
  fcntl(line_, F_SETFL, fcntl(line_, F_GETFL) | O_NONBLOCK);
  fcntl(err_, F_SETFL, fcntl(err_, F_GETFL) | O_NONBLOCK);
  if (!options.input.empty()) Type(options.input);
}

LiveCaller::~LiveCaller() {
  if (!finished_) {
    KillSession(pid_);
    // Reaches a child that has not got as far as setsid and so is not found by its session yet.
    kill(pid_, SIGKILL);
    Reap(true);
  }
  // A second sweep, for children that outlived the program or were started during the first one.
  KillSession(pid_);
  if (line_ >= 0) close(line_);
  if (err_ >= 0) close(err_);
}

void LiveCaller::Pump(int wait_ms) {
  // poll passes over negative descriptors, so a closed line or a finished standard error drops out
  // while the other is still read. With both gone the wait becomes a plain sleep, so that callers'
  // loops don't spin.
  pollfd fds[2] = {{line_open_ ? line_ : -1, POLLIN, 0}, {err_, POLLIN, 0}};
  if (fds[0].fd < 0 && fds[1].fd < 0) {
    usleep(static_cast<useconds_t>(wait_ms) * 1000);
    return;
  }
  if (poll(fds, 2, wait_ms) <= 0) return;
  char chunk[4096];
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0) continue;
    for (;;) {
      const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        (i == 0 ? screen_ : err_text_).append(chunk, static_cast<size_t>(n));
        continue;
      }
      // A pty whose program side is all closed reads EIO: the end for us.
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        if (i == 0) {
          // Only the flag changes; the descriptor stays open until HangUp or the destructor closes
          // it.
          line_open_ = false;
        } else {
          close(err_);
          err_ = -1;
        }
      }
      break;
    }
  }
}

void LiveCaller::Reap(bool wait) {
  // A pid can be waited for once. After that the status lives in result_, and later calls return
  // at once.
  if (finished_) return;
  int status = 0;
  if (waitpid(pid_, &status, wait ? 0 : WNOHANG) != pid_) return;
  finished_ = true;
  if (WIFEXITED(status)) result_.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result_.term_signal = WTERMSIG(status);
}

bool LiveCaller::WaitFor(const std::string& text, int timeout_seconds) {
  const double deadline = Now() + timeout_seconds;
  for (;;) {
    const size_t at = screen_.find(text, searched_);
    if (at != std::string::npos) {
      // The next wait starts behind this match: after "Name?" is found, waiting for "Name?" again
      // needs a second one on the line.
      searched_ = at + text.size();
      return true;
    }
    if (Now() > deadline || !line_open_) return false;
    Reap(false);
    // Once the program is gone, what it wrote last is still on the line.
    Pump(finished_ ? 0 : 50);
    if (finished_ && screen_.find(text, searched_) == std::string::npos) return false;
  }
}

void LiveCaller::Type(const std::string& keys) {
  size_t done = 0;
  // A short write goes on where it stopped: with 4 of 10 bytes taken, the next starts at byte 4.
  // Keys still unsent after kPatience seconds are dropped without an error.
  const double deadline = Now() + kPatience;
  while (done < keys.size() && Now() < deadline) {
    const ssize_t n = write(line_, keys.data() + done, keys.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (errno == EAGAIN || errno == EINTR) {
      Pump(20);  // the line is full: take what the program wrote meanwhile
    } else {
      break;  // the program's side is gone
    }
  }
}

void LiveCaller::HangUp() {
  // Takes in what the program has already written, which could not be read once the descriptor is
  // closed.
  Pump(0);
  close(line_);
  line_ = -1;
  line_open_ = false;
}

void LiveCaller::StopReading() {
  Pump(0);
  // The descriptor stays open, so the program sees no hang-up; Pump merely passes the line over
  // from now on, and screen_ stops growing.
  line_open_ = false;
}

void LiveCaller::RefuseOutput() {
  StopReading();
  shutdown(line_, SHUT_RD);
}

void LiveCaller::Signal(int signal_number) { kill(pid_, signal_number); }

double LiveCaller::EndAsABoardDoes(bool close_line) {
  const double start = Now();
  if (close_line) {
    HangUp();
  } else {
    Signal(SIGHUP);
  }
  bool terminated = false;
  bool killed = false;
  for (;;) {
    Reap(false);
    Pump(0);  // the line drained, so that no write of the program waits on it
    bool running = false;
    // Checked before the signals go out, so each is sent only if something still runs. A program
    // that ignores the hang-up but obeys SIGTERM gives a little over 5; a result above 60 means
    // that something was still running when the wait was given up.
    for (const ProcessEntry& p : Processes()) {
      running = running || (p.session == pid_ && p.state != 'Z' && p.state != 'X');
    }
    const double elapsed = Now() - start;
    if (!running || elapsed > 60) return elapsed;
    if (!terminated && elapsed >= 5) {
      Signal(SIGTERM);
      terminated = true;
    }
    if (!killed && elapsed >= 10) {
      KillSession(pid_);
      killed = true;
    }
    usleep(10 * 1000);
  }
}

RunResult LiveCaller::Finish(int timeout_seconds) {
  const double deadline = Now() + timeout_seconds;
  for (Reap(false); !finished_; Reap(false)) {
    if (Now() > deadline) {
      result_.timed_out = true;
      KillSession(pid_);
      kill(pid_, SIGKILL);
      Reap(true);
      break;
    }
    Pump(50);
  }
  // The program may have ended between the last read and the reaping, so its final bytes are
  // fetched before the texts are copied.
  Pump(50);
  result_.out = screen_;
  result_.err = err_text_;
  return result_;
}

std::vector<std::string> LiveCaller::Leftovers(int timeout_seconds) const {
  const double deadline = Now() + timeout_seconds;
  for (;;) {
    std::vector<std::string> left;
    for (const ProcessEntry& p : Processes()) {
      if (p.session == pid_ && p.state != 'Z' && p.state != 'X') {
        left.push_back(std::to_string(p.pid) + " (" + p.name + ")");
      }
    }
    if (left.empty() || Now() > deadline) return left;
    usleep(50 * 1000);
  }
}

std::vector<pid_t> LiveCaller::Running(const std::string& name) const {
  std::vector<pid_t> running;
  for (const ProcessEntry& p : Processes()) {
    // The kernel cuts this name to 15 characters, so a longer `name` would match nothing;
    // "quarlo-command" has 14 and fits.
    if (p.session == pid_ && p.name == name && p.state != 'Z' && p.state != 'X') {
      running.push_back(p.pid);
    }
  }
  return running;
}

struct termios LiveCaller::Settings() const {
  struct termios settings = {};
  tcgetattr(line_, &settings);
  return settings;
}

}  // namespace quarlo_test
