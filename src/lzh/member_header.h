// The level-1 header in front of each member's data.
#pragma once

#include <cstdint>
#include <string_view>

#include "lzh/lzh_format.h"

namespace lzh {

struct MemberHeader {
  bool stored = false;       // -lh0- rather than -lh5-
  uint32_t packed_size = 0;  // the data alone
  uint32_t original_size = 0;
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint16_t crc = 0;       // CRC-16 of the original bytes
  std::string_view name;  // 1 to kMaxNameLength bytes
};

inline constexpr int kMaxNameLength = 255;
inline constexpr int kMaxHeaderBytes = kFixedHeaderBytes + kExtendedOverhead + 2 + kMaxNameLength;

// Writes the header into `out` (room for kMaxHeaderBytes) and returns its
// length. A name too long for the base header goes into an extended
// header of its own; the length depends on the name alone, so a header
// written first with sizes unknown can be written again in its place.
int EncodeMemberHeader(const MemberHeader& header, uint8_t* out);

}  // namespace lzh
