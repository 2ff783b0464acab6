// STAND-IN, to be replaced by the shared archive kit (src/archive) before
// this branch lands: the byte output, the most-significant-bit-first bit
// writer and the CRC-16 that kit provides, with the same shapes. Minimal.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lzh::stand_in {

class ByteOutput {
 public:
  ByteOutput() = default;
  virtual ~ByteOutput() = default;
  ByteOutput(const ByteOutput&) = delete;
  ByteOutput& operator=(const ByteOutput&) = delete;
  void Put(uint8_t byte) {
    if (used_ == sizeof buffer_) Drain();
    buffer_[used_++] = byte;
  }
  void Put(const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(data[i]);
  }
  bool Flush() {
    Drain();
    return !failed_;
  }
  uint64_t count() const { return drained_ + used_; }
  bool failed() const { return failed_; }

 protected:
  virtual bool Deliver(const uint8_t*, size_t) { return true; }
  void RestartCountAt(uint64_t n) {
    Drain();
    drained_ = n;
  }

 private:
  void Drain() {
    if (!failed_ && used_ > 0 && !Deliver(buffer_, used_)) failed_ = true;
    drained_ += used_;
    used_ = 0;
  }
  uint8_t buffer_[32 * 1024];
  size_t used_ = 0;
  uint64_t drained_ = 0;
  bool failed_ = false;
};

class MsbBitWriter {
 public:
  explicit MsbBitWriter(ByteOutput* out) : out_(out) {}
  void Write(uint32_t value, int count) {
    bits_ = (bits_ << count) | (value & (count >= 32 ? 0xffffffffu : (1u << count) - 1));
    count_ += count;
    while (count_ >= 8) {
      count_ -= 8;
      out_->Put(static_cast<uint8_t>(bits_ >> count_));
    }
  }
  void AlignToByte() {
    if (count_ > 0) Write(0, 8 - count_);
  }

 private:
  ByteOutput* out_;
  uint64_t bits_ = 0;
  int count_ = 0;
};

class Crc16 {
 public:
  void Update(const uint8_t* data, size_t n);
  uint16_t value() const { return value_; }

 private:
  uint16_t value_ = 0;
};

}  // namespace lzh::stand_in
