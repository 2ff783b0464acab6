#include "archive/crc32.h"

#include <zlib.h>

namespace archive {

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t n) {
  // zlib's crc32 takes a 32-bit length; a library's output buffer, which
  // is the caller's choice, may be longer.
  while (n > 0) {
    uInt step = n > (1u << 30) ? (1u << 30) : static_cast<uInt>(n);
    crc = static_cast<uint32_t>(crc32(crc, data, step));
    data += step;
    n -= step;
  }
  return crc;
}

}  // namespace archive
