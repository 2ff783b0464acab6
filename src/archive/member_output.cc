/*
 * Cuts decoded bytes to the declared length before the CRC, the count and the sink see them.
 */
#include "archive/member_output.h"

#include "archive/crc32.h"

namespace archive {

bool MemberOutput::Write(const uint8_t* data, size_t n) {
  if (sink_failed_) return false;
  if (n > room()) {
    overflowed_ = true;
    n = static_cast<size_t>(room());
  }
  if (n == 0) return true;
  crc_ = Crc32(crc_, data, n);
  total_ += n;
  if (!sink_.Write(data, n)) {
    sink_failed_ = true;
    return false;
  }
  return true;
}

void Window::Flush() {
  if (pos_ > start_) out_.Write(buffer_ + start_, pos_ - start_);
  // Only a full buffer wraps; an earlier flush leaves pos_ alone, so the history stays where
  // matches look for it.
  if (pos_ == kSize) {
    flushed_ += kSize;
    pos_ = 0;
  }
  start_ = pos_;
}

}  // namespace archive
