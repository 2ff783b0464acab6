#include "dos/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dos {

InputFile::~InputFile() {
  if (fd_ >= 0) close(fd_);
}

bool InputFile::Open(const std::string& host_path) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  // Non-blocking only for the open itself: a FIFO put in the file's place
  // must not hold us up before fstat refuses it.
  int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = S_ISREG(st.st_mode) ? errno : EINVAL;
    close(fd);
    return false;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  modified_ = static_cast<int64_t>(st.st_mtim.tv_sec);
  return true;
}

long InputFile::Read(uint8_t* buffer, size_t n) {
  for (;;) {
    ssize_t got = read(fd_, buffer, n);
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    error_ = errno;
    return -1;
  }
}

bool InputFile::Rewind() {
  if (lseek(fd_, 0, SEEK_SET) == 0) return true;
  error_ = errno;
  return false;
}

}  // namespace dos
