// An output that can go back over what it was given: to fill in a header
// once the sizes of the data after it are known, or to take back a packed
// attempt that lost to storing, so that a member is written in one pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "archive/byte_output.h"

namespace archive {

class RewritableOutput : public ByteOutput {
 public:
  // Writes over bytes already put, at `offset` (the range below count()).
  virtual bool Patch(uint64_t offset, const uint8_t* data, size_t n) = 0;
  // Drops everything put from `size` on; count() is then `size`.
  virtual bool CutBack(uint64_t size) = 0;
};

// A rewritable output into memory (tests, fuzzing): the whole archive as
// one string.
class MemoryOutput : public RewritableOutput {
 public:
  bool Patch(uint64_t offset, const uint8_t* data, size_t n) override {
    if (!Flush() || offset + n > bytes_.size()) return false;
    std::memcpy(&bytes_[offset], data, n);
    return true;
  }
  bool CutBack(uint64_t size) override {
    if (!Flush() || size > bytes_.size()) return false;
    bytes_.resize(size);
    RestartCountAt(size);
    ++cut_backs;
    return true;
  }
  const std::string& bytes() {  // flushed
    Flush();
    return bytes_;
  }
  int cut_backs = 0;

 protected:
  bool Deliver(const uint8_t* data, size_t n) override {
    bytes_.append(reinterpret_cast<const char*>(data), n);
    return true;
  }

 private:
  std::string bytes_;
};

}  // namespace archive
