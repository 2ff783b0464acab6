/*
 * Collects small pieces in a fixed buffer and writes them out when the next piece would not fit,
 * or on Flush. Both write loops resume after partial writes and signals.
 */
#include "zip/caller_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zip {

void CallerOutput::Write(std::string_view bytes) {
  if (failed_) return;
  if (used_ + bytes.size() > sizeof buffer_) {
    // Flushing first keeps the bytes in order. With 10000 bytes held, a piece of 7000 exceeds
    // 16384, so the buffer is emptied and the piece then buffered.
    if (!Flush()) return;
    if (bytes.size() > sizeof buffer_ / 2) {
      // Large pieces go straight through.
      const char* p = bytes.data();
      size_t left = bytes.size();
      while (left > 0) {
        ssize_t n = write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          failed_ = true;
          return;
        }
        p += n;
        left -= static_cast<size_t>(n);
      }
      return;
    }
  }
  memcpy(buffer_ + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void CallerOutput::Line(std::string_view text) {
  Write(text);
  Write("\r\n");
}

bool CallerOutput::Flush() {
  size_t done = 0;
  while (!failed_ && done < used_) {
    ssize_t n = write(fd_, buffer_ + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    done += static_cast<size_t>(n);
  }
  used_ = 0;
  return !failed_;
}

}  // namespace zip
