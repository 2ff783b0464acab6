// The CRC-32 of ZIP members (the polynomial of zlib and PKZIP alike), kept
// running across the chunks of a member.
#pragma once

#include <cstddef>
#include <cstdint>

namespace archive {

// `crc` continued over `n` bytes; start with 0.
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t n);

}  // namespace archive
