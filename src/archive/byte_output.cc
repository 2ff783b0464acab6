#include "archive/byte_output.h"

#include <cstring>

namespace archive {

void ByteOutput::Put(const uint8_t* data, size_t n) {
  while (n > 0) {
    if (used_ == kBufferSize) Drain();
    size_t take = kBufferSize - used_ < n ? kBufferSize - used_ : n;
    memcpy(buffer_ + used_, data, take);
    used_ += take;
    data += take;
    n -= take;
  }
}

void ByteOutput::Drain() {
  if (!failed_ && used_ > 0 && !Deliver(buffer_, used_)) failed_ = true;
  drained_ += used_;
  used_ = 0;
}

bool ByteOutput::Flush() {
  Drain();
  return !failed_;
}

}  // namespace archive
