/*
 * Collects small writes in a buffer and passes them to WriteAll in order, until a failure stops
 * all further output.
 */
#include "shell/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace shell {

bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void Output::Write(std::string_view bytes) {
  if (failed_) return;
  if (used_ + bytes.size() > sizeof buffer_) {
    if (!Flush()) return;
    // The flush has emptied the buffer, so an oversized piece can go out directly without
    // overtaking earlier bytes.
    if (bytes.size() > sizeof buffer_) {
      failed_ = !WriteAll(fd_, bytes.data(), bytes.size());
      return;
    }
  }
  memcpy(buffer_ + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void Output::Line(std::string_view text) {
  Write(text);
  Write("\r\n");
}

bool Output::Flush() {
  if (!failed_ && used_ > 0) failed_ = !WriteAll(fd_, buffer_, used_);
  // Reset after a failure too: unsent bytes are dropped, not retried.
  used_ = 0;
  return !failed_;
}

}  // namespace shell
