#include "dos/temporary_file.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "dos/host_files.h"

namespace dos {

namespace {

const int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGALRM, SIGUSR1, SIGUSR2};

// The one temporary file's name, for the signal handler: set and cleared
// only while the ending signals are held back.
char g_name[PATH_MAX];
volatile sig_atomic_t g_exists = 0;
// A temporary file is made, named or not.
bool g_in_use = false;
bool g_handlers_installed = false;

void RemoveAndEnd(int signal_number) {
  RemoveTemporaryFileNow();
  // SA_RESETHAND put the default action back, SA_NODEFER lets it through.
  raise(signal_number);
}

void InstallHandlers() {
  if (g_handlers_installed) return;
  g_handlers_installed = true;
  for (int signal_number : kEndingSignals) {
    // Ignored or handled by the program itself: left as it is.
    struct sigaction current;
    if (sigaction(signal_number, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action = {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(signal_number, &action, nullptr);
  }
  signal(SIGXFSZ, SIG_IGN);
}

// Holds the ending signals back while the name and the file change
// together.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : kEndingSignals) sigaddset(&set, signal_number);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

}  // namespace

void RemoveTemporaryFileNow() {
  // The host's own call: the only kind a signal handler may make.
  if (g_exists) unlink(g_name);
}

TemporaryFile::~TemporaryFile() { Discard(); }

void TemporaryFile::Discard() {
  if (fd_ >= 0) Host().Close(fd_);
  fd_ = -1;
  Remove();
}

void TemporaryFile::Release() {
  if (held_) held_ = g_in_use = false;
}

const char* TemporaryFile::name() const { return exists_ ? g_name : ""; }

int TemporaryFile::Create(const char* prefix) {
  if (held_ || g_in_use) return EBUSY;
  InstallHandlers();
  // Without a name while it is written, where the file system can make
  // such a file: a program killed then (SIGKILL) leaves nothing.
  std::string_view text = prefix;
  size_t slash = text.rfind('/');
  std::string directory(slash == std::string_view::npos ? "" : text.substr(0, slash + 1));
  if (Host().CreateUnnamed(directory, &fd_) == 0) {
    prefix_ = prefix;
    held_ = g_in_use = true;
    return 0;
  }
  SignalsHeld held;
  std::string name;
  if (int error = Host().CreateUnique(prefix, &fd_, &name); error != 0) {
    fd_ = -1;
    return error;
  }
  if (int error = Adopt(name); error != 0) {
    Host().Close(fd_);
    fd_ = -1;
    return error;
  }
  held_ = g_in_use = true;
  return 0;
}

int TemporaryFile::Adopt(const std::string& name) {
  if (name.size() >= sizeof g_name) {
    Host().Remove(name);
    return ENAMETOOLONG;
  }
  memcpy(g_name, name.c_str(), name.size() + 1);
  exists_ = true;
  g_exists = 1;
  return 0;
}

int TemporaryFile::Finish(time_t modified) {
  if (fd_ < 0) return EBADF;
  Host().SetPermissions(fd_, 0666);
  if (modified != static_cast<time_t>(-1)) {
    HostTime time = {static_cast<int64_t>(modified), 0};
    Host().SetTimes(fd_, time, time);
  }
  if (!exists_) {
    // Whole now, and named before the close, which would lose it.
    SignalsHeld held;
    std::string name;
    int error = Host().NameUnnamed(fd_, prefix_, &name);
    if (error == 0) error = Adopt(name);
    if (error != 0) {
      Host().Close(fd_);
      fd_ = -1;
      return error;
    }
  }
  int error = Host().Close(fd_);
  fd_ = -1;
  return error;
}

int TemporaryFile::RenameTo(const std::string& name, bool replace) {
  if (!exists_) return ENOENT;
  SignalsHeld held;
  int error = Host().Rename(g_name, name, replace);
  if (error != 0) Host().Remove(g_name);
  exists_ = false;
  g_exists = 0;
  Release();
  return error;
}

void TemporaryFile::Remove() {
  Release();
  if (!exists_) return;
  SignalsHeld held;
  Host().Remove(g_name);
  exists_ = false;
  g_exists = 0;
}

}  // namespace dos
