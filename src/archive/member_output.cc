#include "archive/member_output.h"

#include <zlib.h>

namespace archive {

bool MemberOutput::Write(const uint8_t* data, size_t n) {
  if (sink_failed_) return false;
  if (n > room()) {
    overflowed_ = true;
    n = static_cast<size_t>(room());
  }
  if (n == 0) return true;
  // zlib's crc32 takes a 32-bit length; our chunks are never that long,
  // but a library's output buffer is the caller's choice.
  const uint8_t* p = data;
  size_t left = n;
  while (left > 0) {
    uInt step = left > (1u << 30) ? (1u << 30) : static_cast<uInt>(left);
    crc_ = static_cast<uint32_t>(crc32(crc_, p, step));
    p += step;
    left -= step;
  }
  total_ += n;
  if (!sink_.Write(data, n)) {
    sink_failed_ = true;
    return false;
  }
  return true;
}

void Window::Flush() {
  if (pos_ > start_) out_.Write(buffer_ + start_, pos_ - start_);
  if (pos_ == kSize) {
    flushed_ += kSize;
    pos_ = 0;
  }
  start_ = pos_;
}

}  // namespace archive
