/*
 * Gives a test a temporary drive C and runs programs on it with fixed input, collecting output,
 * errors and exit status. Run forks the program and serves its three pipes from one poll loop, so
 * that neither side can block the other by filling a pipe. The loop ends when both outputs are
 * closed, time is up or too much was written; then the program is reaped. Environment is separate
 * because LiveCaller starts its programs with the same variables.
 */
#include "support/scratch_board.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quarlo_test {

namespace fs = std::filesystem;

std::string BuildDir() { return QUARLO_BUILD_DIR; }

std::string LegacyDir() {
  // The error_code form reports a path that can't be examined as no directory instead of throwing.
  std::error_code ec;
  return fs::is_directory(QUARLO_LEGACY_DIR, ec) ? QUARLO_LEGACY_DIR : "";
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // Copies up to the end of the stream without asking for a size first, which matters for files
  // under /proc: they report a size of 0.
  bytes << in.rdbuf();
  return bytes.str();
}

ScratchBoard::ScratchBoard() {
  std::string pattern = (fs::temp_directory_path() / "quarlo-board-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // With symbolic links resolved, paths below root_ have the form in which /proc/<pid>/fd shows
  // open files, and WritesInto can compare them as text.
  root_ = fs::canonical(pattern).string();
  std::string interpreter = BuildDir() + "/quarlo-command";
  // Without a built interpreter the board simply has no COMMAND.COM.
  if (access(interpreter.c_str(), X_OK) == 0) {
    fs::create_symlink(interpreter, root_ + "/COMMAND.COM");
  }
}

ScratchBoard::~ScratchBoard() {
  std::error_code ec;
  // Removes the COMMAND.COM link itself, not the interpreter it points to. The error_code form
  // keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ec);
}

std::string ScratchBoard::Path(const std::string& rel) const {
  return rel.empty() ? root_ : root_ + "/" + rel;
}

void ScratchBoard::Write(const std::string& rel, const std::string& bytes) const {
  fs::path path = Path(rel);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchBoard::Read(const std::string& rel) const { return ReadHostFile(Path(rel)); }

bool ScratchBoard::Exists(const std::string& rel) const {
  struct stat st;
  // lstat does not follow links, so a link whose target is missing still counts as existing.
  return lstat(Path(rel).c_str(), &st) == 0;
}

void ScratchBoard::MakeDir(const std::string& rel) const { fs::create_directories(Path(rel)); }

// The directory's own order is unspecified, hence the sort. Subdirectories appear by name but are
// not entered, and a missing directory throws.
std::vector<std::string> ScratchBoard::List(const std::string& rel) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Path(rel))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

namespace {

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

std::vector<std::string> ScratchBoard::Environment(const RunOptions& options) const {
  std::vector<std::string> env_strings = {"PATH=/usr/bin:/bin", "QUARLO_DRIVE_C=" + root_};
  // A sanitizer build's settings reach the programs too, so that a report
  // of theirs (written to a log, say) is not lost with the rest of the
  // test's environment.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = getenv(name)) env_strings.push_back(std::string(name) + "=" + value);
  }
  // Applied last, so a test can replace or drop any variable set above, QUARLO_DRIVE_C included.
  // The "=" in the prefix keeps PATH from matching PATHEXT=. A dropped entry is only emptied here,
  // which leaves the vector intact while it is walked, and the erase below removes it.
  for (const auto& [name, value] : options.env) {
    std::string prefix = name + "=";
    bool replaced = false;
    for (auto& s : env_strings) {
      if (s.rfind(prefix, 0) == 0) {
        s = value == kUnset ? "" : prefix + value;
        replaced = true;
      }
    }
    if (!replaced && value != kUnset) env_strings.push_back(prefix + value);
  }
  std::erase(env_strings, "");
  return env_strings;
}

RunResult ScratchBoard::Run(const std::string& program, const RunOptions& options) const {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec keeps the spare pipe ends out of the program; the copies dup2 makes don't
  // inherit the flag. When standard output is not the pipe, its write end thus closes at execve
  // and the loop soon counts that output as finished.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::string out_file = root_ + "/.stdout-capture";

  std::vector<std::string> env_strings = Environment(options);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_strings = {program};
  arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::string cwd = Path(options.cwd);

  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    switch (options.output) {
      case Output::kPipe:
        dup2(out_pipe[1], 1);
        break;
      case Output::kFile: {
        int fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        close(fd);
        break;
      }
      case Output::kDevFull: {
        int fd = open("/dev/full", O_WRONLY);
        dup2(fd, 1);
        close(fd);
        break;
      }
      case Output::kClosed:
        close(1);
        break;
    }
    dup2(err_pipe[1], 2);
    signal(SIGPIPE, SIG_DFL);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(in_pipe[0]);
  // The parent's copies of the write ends must go, or the reads below would never see the end of
  // the output.
  close(out_pipe[1]);
  close(err_pipe[1]);
  SetNonBlocking(in_pipe[1]);
  SetNonBlocking(out_pipe[0]);
  SetNonBlocking(err_pipe[0]);

  RunResult result;
  size_t written = 0;
  int in_fd = in_pipe[1];
  int held_stdin = -1;
  if (options.input.empty()) {
    // With no input the program reads end of file at once, unless a signal is to find it waiting;
    // then the pipe is kept open without being written to.
    if (options.signal_after_input != 0) {
      held_stdin = in_fd;
    } else {
      close(in_fd);
    }
    in_fd = -1;
  }
  bool signalled = options.signal_after_input == 0;
  int open_outputs = 2;
  double deadline = Now() + options.timeout_seconds;
  // A program that stops reading early then makes write fail with EPIPE instead of killing the
  // test. The old handler is put back after the loop.
  sighandler_t old_pipe = signal(SIGPIPE, SIG_IGN);
  while (open_outputs > 0) {
    if (!signalled && written == options.input.size()) {
      // Standard input stays open, so that the program is still waiting on
      // the caller when the signal arrives.
      usleep(300 * 1000);
      kill(pid, options.signal_after_input);
      signalled = true;
    }
    // Rebuilt each turn with revents at 0, so a poll cut short by a signal falls through without
    // acting on stale events. Standard input is last so that a count of 2 leaves it out.
    pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
    int remaining_ms = static_cast<int>((deadline - Now()) * 1000);
    if (remaining_ms <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, in_fd >= 0 ? 3 : 2, remaining_ms) < 0 && errno != EINTR) break;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      int fd = i == 0 ? out_pipe[0] : err_pipe[0];
      if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
        // Checked after the append and over both streams together, so the kept text can exceed the
        // limit by up to one buffer, 65536 bytes.
        if (result.out.size() + result.err.size() > options.max_output) {
          // A program that writes without end must not take the machine's
          // memory with it.
          result.output_overflow = true;
          kill(pid, SIGKILL);
          open_outputs = 0;
          break;
        }
      } else if (n == 0 || errno != EAGAIN) {
        close(fd);
        (i == 0 ? out_pipe[0] : err_pipe[0]) = -1;
        --open_outputs;
      }
    }
    if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(in_fd, options.input.data() + written, options.input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // The program no longer reads: feeding stops, but its output is still collected.
      if (n < 0 && errno != EAGAIN) {
        close(in_fd);
        in_fd = -1;
      } else if (written == options.input.size()) {
        if (options.signal_after_input != 0) {
          held_stdin = in_fd;
        } else {
          close(in_fd);
        }
        in_fd = -1;
      }
    }
  }
  signal(SIGPIPE, old_pipe);
  if (in_fd >= 0) close(in_fd);
  if (held_stdin >= 0) close(held_stdin);
  if (out_pipe[0] >= 0) close(out_pipe[0]);
  if (err_pipe[0] >= 0) close(err_pipe[0]);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.term_signal = WTERMSIG(status);
  }
  if (options.output == Output::kFile) {
    // Read after waitpid, when the program's own writes are all in the file. It lies on the board
    // itself, so it is removed to keep it out of later listings.
    result.out = ReadHostFile(out_file);
    unlink(out_file.c_str());
  }
  return result;
}

RunResult ScratchBoard::RunDoor(const RunOptions& options) const {
  return Run(BuildDir() + "/quarlo", options);
}

RunResult ScratchBoard::RunCommand(const std::string& tail, RunOptions options) const {
  // The whole tail is one argument, spaces included, and replaces any args the caller set.
  // `options` is a copy, so the caller's own is unchanged.
  options.args = {tail};
  return Run(BuildDir() + "/quarlo-command", options);
}

}  // namespace quarlo_test
