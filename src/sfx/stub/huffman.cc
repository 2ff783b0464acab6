/*
 * Turns a list of code lengths into decoding tables, then decodes symbols from the shared bit
 * stream with them. BuildHuffman must return true before DecodeSymbol uses the same Huffman,
 * because a failed build leaves it half filled. Lengths may not exceed kMaxCodeLength, as they
 * index the counts directly.
 */
#include "sfx/stub/huffman.h"

#include "sfx/stub/stream.h"

namespace sfx {

bool BuildHuffman(Huffman* h, const uint8_t* lengths, uint16_t n, bool inverted,
                  bool allow_incomplete) {
  h->inverted = inverted;
  __builtin_memset(h->count, 0, sizeof h->count);
  __builtin_memset(h->fast, 0, sizeof h->fast);
  for (uint16_t s = 0; s < n; ++s) ++h->count[lengths[s]];
  // Unused symbols must not count, or they would shift the first code of length 1.
  h->count[0] = 0;
  int32_t left = 1;
  for (uint8_t len = 1; len <= kMaxCodeLength; ++len) {
    // Codes still free at this length: lengths 1, 2, 2 give 1, then 0, a complete set; a negative
    // value means too many codes.
    left = left * 2 - h->count[len];
    if (left < 0) return false;
  }
  if (left > 0 && !allow_incomplete) return false;

  uint16_t offset[kMaxCodeLength + 1];
  uint16_t next_code[kMaxCodeLength + 1];
  uint16_t at = 0, code = 0;
  for (uint8_t len = 1; len <= kMaxCodeLength; ++len) {
    offset[len] = at;
    at += h->count[len];
    code = static_cast<uint16_t>((code + h->count[len - 1]) << 1);
    next_code[len] = code;
  }
  for (uint16_t s = 0; s < n; ++s) {
    uint8_t len = lengths[s];
    if (len == 0) continue;
    h->symbol[offset[len]++] = s;
    uint16_t c = next_code[len]++;
    if (len > kFastBits) continue;
    if (inverted) c = static_cast<uint16_t>(~c & ((1u << len) - 1));
    // A code's first bit is its most significant and arrives in the lowest
    // bit of the stream: the table is indexed by the code reversed.
    uint16_t reversed = 0;
    for (uint8_t i = 0; i < len; ++i) reversed |= ((c >> i) & 1) << (len - 1 - i);
    uint16_t entry = static_cast<uint16_t>((s << 4) | len);
    // Every index whose low `len` bits match gets the entry: code 10 reverses to 01 and fills 1,
    // 5, 9 and so on.
    for (uint16_t i = reversed; i < (1u << kFastBits); i += 1u << len) h->fast[i] = entry;
  }
  return true;
}

int DecodeSymbol(const Huffman* h) {
  NeedBits(kMaxCodeLength);
  uint16_t entry = h->fast[PeekBits(kFastBits)];
  if (entry != 0) {
    DropBits(entry & 15);
    return entry >> 4;
  }
  uint16_t bits = static_cast<uint16_t>(PeekBits(kMaxCodeLength));
  if (h->inverted) bits = static_cast<uint16_t>(~bits);
  // `first` is the lowest code of the current length and `index` the number of symbols with
  // shorter codes.
  int16_t code = 0, first = 0, index = 0;
  for (uint8_t len = 1; len <= kMaxCodeLength; ++len) {
    code |= bits & 1;
    bits >>= 1;
    int16_t n = static_cast<int16_t>(h->count[len]);
    if (code - first < n) {
      DropBits(len);
      return h->symbol[index + code - first];
    }
    index += n;
    first = static_cast<int16_t>((first + n) << 1);
    code = static_cast<int16_t>(code << 1);
  }
  return -1;
}

}  // namespace sfx
