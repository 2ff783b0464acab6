// How far two runs of bytes agree, for the LZ77 match finders: whole
// words at a time, so both must stay readable 8 bytes past `limit`.
#pragma once

#include <cstdint>
#include <cstring>

namespace archive {

// Bytes that agree from a and b on, at most `limit`.
inline int CommonLength(const uint8_t* a, const uint8_t* b, int limit) {
  int n = 0;
  while (n < limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    uint64_t diff = x ^ y;
    if (diff != 0) {
      n += __builtin_ctzll(diff) >> 3;  // little-endian host: the first differing byte
      return n < limit ? n : limit;
    }
    n += 8;
  }
  return limit;
}

}  // namespace archive
