#include "dos/temporary_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dos {

namespace {

const int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGALRM, SIGUSR1, SIGUSR2};

// The one temporary file's name, for the signal handler: set and cleared
// only while the ending signals are blocked.
char g_name[64];
volatile sig_atomic_t g_exists = 0;
bool g_handlers_installed = false;

void RemoveAndEnd(int signal_number) {
  if (g_exists) unlink(g_name);
  // SA_RESETHAND put the default action back, SA_NODEFER lets it through.
  raise(signal_number);
}

void InstallHandlers() {
  if (g_handlers_installed) return;
  g_handlers_installed = true;
  for (int signal_number : kEndingSignals) {
    struct sigaction current;
    // Ignored or handled by the program itself: left as it is.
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

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) close(fd_);
  Remove();
}

const char* TemporaryFile::name() const { return exists_ ? g_name : ""; }

int TemporaryFile::Create(const char* prefix) {
  if (exists_ || g_exists) return EBUSY;
  if (strlen(prefix) + 7 > sizeof g_name) return ENAMETOOLONG;
  InstallHandlers();
  SignalsHeld held;
  snprintf(g_name, sizeof g_name, "%sXXXXXX", prefix);
  fd_ = mkostemp(g_name, O_CLOEXEC);
  if (fd_ < 0) return errno;
  exists_ = true;
  g_exists = 1;
  return 0;
}

int TemporaryFile::Finish(time_t modified) {
  if (fd_ < 0) return EBADF;
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
  if (modified != static_cast<time_t>(-1)) {
    struct timespec times[2] = {{modified, 0}, {modified, 0}};
    futimens(fd_, times);
  }
  int rc = close(fd_);
  fd_ = -1;
  return rc == 0 ? 0 : errno;
}

int TemporaryFile::RenameTo(const std::string& name, bool replace) {
  if (!exists_) return ENOENT;
  SignalsHeld held;
  int rc = renameat2(AT_FDCWD, g_name, AT_FDCWD, name.c_str(), replace ? 0 : RENAME_NOREPLACE);
  int error = rc == 0 ? 0 : errno;
  if (error != 0) unlink(g_name);
  exists_ = false;
  g_exists = 0;
  return error;
}

void TemporaryFile::Remove() {
  if (!exists_) return;
  SignalsHeld held;
  unlink(g_name);
  exists_ = false;
  g_exists = 0;
}

}  // namespace dos
