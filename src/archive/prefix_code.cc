#include "archive/prefix_code.h"

#include <cstring>

namespace archive {

bool PrefixCode::Build(const uint8_t* lengths, int count, bool inverted, bool allow_incomplete) {
  inverted_ = inverted;
  memset(count_, 0, sizeof count_);
  memset(fast_, 0, sizeof fast_);
  if (count > kMaxSymbols) return false;
  for (int s = 0; s < count; ++s) {
    if (lengths[s] > kMaxLength) return false;
    ++count_[lengths[s]];
  }
  count_[0] = 0;
  int left = 1;  // codes of the current length still unassigned
  for (int len = 1; len <= kMaxLength; ++len) {
    left = left * 2 - count_[len];
    if (left < 0) return false;
  }
  if (left > 0 && !allow_incomplete) return false;

  uint16_t offset[kMaxLength + 2];
  offset[1] = 0;
  for (int len = 1; len <= kMaxLength; ++len) offset[len + 1] = offset[len] + count_[len];
  uint32_t next_code[kMaxLength + 1];
  uint32_t code = 0;
  for (int len = 1; len <= kMaxLength; ++len) {
    code = (code + count_[len - 1]) << 1;
    next_code[len] = code;
  }
  // count_[0] was cleared, so next_code[1] starts at 0 as canonical codes do.
  for (int s = 0; s < count; ++s) {
    int len = lengths[s];
    if (len == 0) continue;
    symbol_[offset[len]++] = static_cast<uint16_t>(s);
    uint32_t c = next_code[len]++;
    if (len > kFastBits) continue;
    if (inverted) c = ~c & ((1u << len) - 1);
    // The first bit of a code is its most significant, and it arrives in
    // the lowest bit of the stream: index the table by the code reversed.
    uint32_t reversed = 0;
    for (int i = 0; i < len; ++i) reversed |= ((c >> i) & 1) << (len - 1 - i);
    uint16_t entry = static_cast<uint16_t>((s << 5) | len);
    for (uint32_t i = reversed; i < (1u << kFastBits); i += 1u << len) fast_[i] = entry;
  }
  return true;
}

int PrefixCode::DecodeSlow(BitReader& in) const {
  uint32_t bits = in.Peek(kMaxLength);
  if (inverted_) bits = ~bits;
  int code = 0, first = 0, index = 0;
  for (int len = 1; len <= kMaxLength; ++len) {
    code |= static_cast<int>(bits & 1);
    bits >>= 1;
    int n = count_[len];
    if (code - first < n) {
      in.Drop(len);
      return symbol_[index + code - first];
    }
    index += n;
    first = (first + n) << 1;
    code <<= 1;
  }
  return -1;
}

}  // namespace archive
