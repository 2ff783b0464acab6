// Writing codes of up to 32 bits into bytes, in either order formats use:
// least significant bit first (ARC's LZW codes and squeezed bits) or most
// significant bit first (LZH's Huffman blocks). Bits left over at the end
// are padded with zeros by AlignToByte.
#pragma once

#include <cstdint>

#include "archive/byte_output.h"

namespace archive {

// The first code's lowest bit goes into bit 0 of the first byte.
class LsbBitWriter {
 public:
  explicit LsbBitWriter(ByteOutput* out) : out_(out) {}

  // Writes the low `count` bits of `value` (count 0 to 32).
  void Write(uint32_t value, int count) {
    bits_ |= static_cast<uint64_t>(value & Mask(count)) << count_;
    count_ += count;
    while (count_ >= 8) {
      out_->Put(static_cast<uint8_t>(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  // Pads the last byte with zero bits.
  void AlignToByte() {
    if (count_ > 0) Write(0, 8 - count_);
  }
  uint64_t bits_written() const { return out_->count() * 8 + static_cast<uint64_t>(count_); }

 private:
  static uint32_t Mask(int count) { return count >= 32 ? 0xffffffffu : (1u << count) - 1; }
  ByteOutput* out_;
  uint64_t bits_ = 0;
  int count_ = 0;
};

// The first code's highest bit goes into bit 7 of the first byte.
class MsbBitWriter {
 public:
  explicit MsbBitWriter(ByteOutput* out) : out_(out) {}

  // Writes the low `count` bits of `value`, highest first (count 0 to 32).
  void Write(uint32_t value, int count) {
    bits_ = (bits_ << count) | (value & Mask(count));
    count_ += count;
    while (count_ >= 8) {
      count_ -= 8;
      out_->Put(static_cast<uint8_t>(bits_ >> count_));
    }
  }
  void AlignToByte() {
    if (count_ > 0) Write(0, 8 - count_);
  }
  uint64_t bits_written() const { return out_->count() * 8 + static_cast<uint64_t>(count_); }

 private:
  static uint32_t Mask(int count) { return count >= 32 ? 0xffffffffu : (1u << count) - 1; }
  ByteOutput* out_;
  uint64_t bits_ = 0;
  int count_ = 0;
};

}  // namespace archive
