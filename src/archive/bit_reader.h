// Bits of a member's data, least significant bit of each byte first, as
// Shrink, Reduce, Implode and Deflate all pack them. Past the end of the
// data the reader supplies zero bits and remembers that it did, so that a
// decoder's inner loop needs no end test: it asks overrun() once a symbol.
#pragma once

#include <cstdint>

#include "archive/member_input.h"

namespace archive {

class BitReader {
 public:
  explicit BitReader(MemberInput& input) : input_(input) {}

  // Makes at least `n` bits (n <= 56) available to Peek.
  void Need(int n) {
    if (count_ >= n) return;
    if (end_ - next_ >= 8) {
      // Eight bytes at once, as many whole ones taken as fit. The bits of
      // the rest land above count_ where those bytes will go when they are
      // taken, so taking them ORs in what is there already.
      uint64_t word = 0;
      for (int i = 7; i >= 0; --i)
        word = word << 8 | next_[i];  // one load where the host is little-endian
      bits_ |= word << count_;
      const int take = (63 - count_) >> 3;
      next_ += take;
      count_ += take * 8;
      return;
    }
    while (count_ < n) {
      if (next_ == end_ && !NextChunk()) {
        ++padding_bytes_;
        count_ += 8;
        continue;
      }
      bits_ |= static_cast<uint64_t>(*next_++) << count_;
      count_ += 8;
    }
  }
  uint32_t Peek(int n) const { return static_cast<uint32_t>(bits_ & ((uint64_t{1} << n) - 1)); }
  void Drop(int n) {
    bits_ >>= n;
    count_ -= n;
  }
  uint32_t Read(int n) {
    Need(n);
    uint32_t v = Peek(n);
    Drop(n);
    return v;
  }
  // Drops the bits up to the next byte boundary.
  void AlignToByte() { Drop(count_ & 7); }

  // True once a bit beyond the end of the data has been consumed.
  bool overrun() const { return padding_bytes_ * 8 > count_; }
  MemberInput& input() { return input_; }

 private:
  bool NextChunk() {
    const uint8_t* data = nullptr;
    size_t n = input_.Next(&data);
    if (n == 0) return false;
    next_ = data;
    end_ = data + n;
    return true;
  }

  MemberInput& input_;
  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
  uint64_t bits_ = 0;
  int count_ = 0;
  int64_t padding_bytes_ = 0;
};

}  // namespace archive
