/*
 * Sends each line to one of three places: the file the environment names, syslog or standard
 * error. LogForSysop looks the choice up afresh on every call and keeps no file open between
 * calls. Only lines for the file pass through Stamped; a file that cannot take the line hands it
 * to syslog, not to standard error. NameLogNode has to run before the lines that are to carry the
 * node.
 */
#include "dos/sysop_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "dos/write_all.h"

namespace dos {

namespace {

constexpr char kLogVariable[] = "QUARLO_LOG";
constexpr char kNodeVariable[] = "QUARLO_LOG_NODE";

// Standard error is the caller's line when it is the very socket, pipe or
// terminal standard input or output is.
bool ErrorIsCallerLine() {
  struct stat err;
  if (fstat(STDERR_FILENO, &err) != 0) return false;
  if (!S_ISSOCK(err.st_mode) && !S_ISCHR(err.st_mode) && !S_ISFIFO(err.st_mode)) return false;
  // /dev/null is a character device as well, and nobody reads it.
  if (S_ISCHR(err.st_mode) && !isatty(STDERR_FILENO)) return false;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat other;
    if (fstat(fd, &other) == 0 && other.st_dev == err.st_dev && other.st_ino == err.st_ino) {
      return true;
    }
  }
  return false;
}

void ToSyslog(std::string_view line) {
  openlog("quarlo", LOG_PID, LOG_USER);
  // The precision bounds a view that need not end in a null byte, and the fixed format keeps
  // percent signs in the line literal.
  syslog(LOG_NOTICE, "%.*s", static_cast<int>(line.size()), line.data());
  closelog();
}

std::string Stamped(std::string_view line) {
  char stamp[32] = "";
  const time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) != nullptr) {
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  }
  std::string text = stamp;
  const char* node = std::getenv(kNodeVariable);
  text += ' ';
  text += node != nullptr && *node != 0 ? node : "-";
  text += ' ';
  text.append(line);
  text += '\n';
  return text;
}

}  // namespace

std::string SysopLogFile() {
  const char* file = std::getenv(kLogVariable);
  return file != nullptr ? file : "";
}

void LogForSysop(std::string_view line) {
  // Kept so that a caller can log between a failed call and its own look at errno.
  const int saved_errno = errno;
  const std::string file = SysopLogFile();
  if (!file.empty()) {
    const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0640);
    if (fd >= 0) {
      const std::string text = Stamped(line);
      const bool written = WriteAll(fd, text.data(), text.size());
      close(fd);
      if (written) {
        errno = saved_errno;
        return;
      }
    }
    // Reached after a failed write too, so part of the line may already stand in the file.
    ToSyslog(line);
  } else if (ErrorIsCallerLine()) {
    ToSyslog(line);
  } else {
    std::string text(line);
    text += '\n';
    WriteAll(STDERR_FILENO, text.data(), text.size());
  }
  errno = saved_errno;
}

void NameLogNode(const std::string& drop_file_host_path) {
  setenv(kNodeVariable, drop_file_host_path.c_str(), 1);
}

}  // namespace dos
