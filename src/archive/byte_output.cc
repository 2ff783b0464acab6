/*
 * Gathers bytes in a fixed buffer and passes them to Deliver when more arrive than fit or at a
 * flush.
 */
#include "archive/byte_output.h"

#include <cstring>

namespace archive {

void ByteOutput::Put(const uint8_t* data, size_t n) {
  while (n > 0) {
    // Draining a full buffer first keeps take above zero, so the loop ends.
    if (used_ == kBufferSize) Drain();
    size_t take = kBufferSize - used_ < n ? kBufferSize - used_ : n;
    memcpy(buffer_ + used_, data, take);
    used_ += take;
    data += take;
    n -= take;
  }
}

Status ByteOutput::PutFrom(ArchiveFile& file, uint64_t offset, uint64_t n) {
  uint8_t buffer[64 * 1024];
  while (n > 0) {
    size_t take = n < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer;
    if (Status status = ReadExactly(file, offset, buffer, take); status != Status::kOk) {
      return status;
    }
    Put(buffer, take);
    offset += take;
    n -= take;
  }
  return Status::kOk;
}

void ByteOutput::Drain() {
  if (!failed_ && used_ > 0 && !Deliver(buffer_, used_)) failed_ = true;
  // Counted even when delivery failed, so count() stays the number of bytes put.
  drained_ += used_;
  used_ = 0;
}

bool ByteOutput::Flush() {
  Drain();
  return !failed_;
}

}  // namespace archive
