// Huffman code lengths for an alphabet, limited to a longest code, and the
// canonical codes they give (shorter codes first, within a length by
// symbol), as -lh5- decoders build their tables from lengths alone.
#pragma once

#include <cstdint>

namespace lzh {

// Sets lengths[0..count) from the frequencies: 0 for unused symbols,
// otherwise at most `max_length` bits, forming a complete prefix code.
// With fewer than two symbols in use, every length is 0: the caller sends
// such a table in its one-symbol form. Returns the number of symbols used.
int BuildCodeLengths(const uint32_t* freq, int count, int max_length, uint8_t* lengths);

// The canonical code of each symbol with a non-zero length.
void CanonicalCodes(const uint8_t* lengths, int count, uint16_t* codes);

// Bits the symbols take under the lengths: the sum of freq * length.
uint64_t CodedBits(const uint32_t* freq, const uint8_t* lengths, int count);

}  // namespace lzh
