// Decoding of canonical prefix codes given by their code lengths, as
// Deflate64 and Implode (whose Shannon-Fano trees are canonical codes with
// every bit inverted) describe them. Short codes go through a lookup table;
// the rare long ones are walked a bit at a time.
#pragma once

#include <cstdint>

#include "archive/bit_reader.h"

namespace archive {

class PrefixCode {
 public:
  static constexpr int kMaxSymbols = 320;
  static constexpr int kMaxLength = 16;

  // Builds the code for `count` symbols (at most kMaxSymbols) with the
  // given lengths (0 = unused, at most kMaxLength). With `inverted`, the
  // stream carries every bit of each code complemented. False for lengths
  // that no prefix code has (over-subscribed), or, unless
  // `allow_incomplete`, for a set that leaves codes unassigned.
  bool Build(const uint8_t* lengths, int count, bool inverted, bool allow_incomplete);

  // The next symbol, or -1 for a bit pattern no symbol has.
  int Decode(BitReader& in) const {
    in.Need(kMaxLength);
    uint16_t entry = fast_[in.Peek(kFastBits)];
    if (entry != 0) {
      in.Drop(entry & 0x1f);
      return entry >> 5;
    }
    return DecodeSlow(in);
  }

 private:
  static constexpr int kFastBits = 9;

  int DecodeSlow(BitReader& in) const;

  bool inverted_ = false;
  uint16_t count_[kMaxLength + 1] = {};  // codes of each length
  uint16_t symbol_[kMaxSymbols] = {};    // symbols by length, then value
  // Symbol << 5 | length, indexed by the next kFastBits bits; 0 when the
  // code is longer than kFastBits (or no code begins that way).
  uint16_t fast_[1 << kFastBits] = {};
};

}  // namespace archive
