// Canonical prefix codes given by their bit lengths, as Deflate sends them
// and as Implode's Shannon-Fano trees are (with every bit of each code
// inverted). Codes of up to kFastBits bits are found by one table look-up;
// longer ones are walked a bit at a time.
#pragma once

#include <stdint.h>

namespace sfx {

constexpr uint8_t kFastBits = 9;
constexpr uint8_t kMaxCodeLength = 16;  // Implode's trees reach 16 bits; Deflate's 15
constexpr uint16_t kMaxSymbols = 288;

struct Huffman {
  bool inverted;
  uint16_t count[kMaxCodeLength + 1];  // codes of each length
  uint16_t symbol[kMaxSymbols];        // symbols ordered by length, then value
  uint16_t fast[1 << kFastBits];       // symbol << 4 | length; 0 for a longer code
};

// False for lengths no prefix code has, or for an incomplete set unless
// `allow_incomplete` (Deflate allows a distance code of one symbol).
bool BuildHuffman(Huffman* h, const uint8_t* lengths, uint16_t n, bool inverted,
                  bool allow_incomplete);
// The next symbol, or -1 for a pattern no code has.
int DecodeSymbol(const Huffman* h);

}  // namespace sfx
