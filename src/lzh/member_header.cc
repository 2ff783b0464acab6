/*
 * Lays out a member's header field by field, numbers low byte first, and completes the base part
 * with a one-byte sum. A name of up to 230 bytes sits in the base part; a longer one leaves the
 * name there empty and follows in an extended header.
 */
#include "lzh/member_header.h"

#include <cstring>

namespace lzh {

namespace {

void Store16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Store32(uint8_t* p, uint32_t v) {
  Store16(p, v);
  Store16(p + 2, v >> 16);
}

}  // namespace

int EncodeMemberHeader(const MemberHeader& header, uint8_t* out) {
  const bool in_base = header.name.size() <= static_cast<size_t>(kMaxNameInBase);
  const int base_name = in_base ? static_cast<int>(header.name.size()) : 0;
  const int base_length = kFixedHeaderBytes + base_name;
  const int extended_length =
      in_base ? 0 : kExtendedOverhead + static_cast<int>(header.name.size());

  // The size and checksum bytes themselves are not counted: a 12-byte name gives 27 + 12 - 2 = 37.
  out[kOffHeaderSize] = static_cast<uint8_t>(base_length - 2);
  std::memcpy(out + kOffMethod, header.stored ? kMethodStored : kMethodLh5, kMethodLength);
  // At level 1 the packed size counts the extended headers too.
  Store32(out + kOffPackedSize, header.packed_size + extended_length);
  Store32(out + kOffOriginalSize, header.original_size);
  Store16(out + kOffDosTime, header.dos_time);
  Store16(out + kOffDosDate, header.dos_date);
  out[kOffAttribute] = kAttributeLevel1;
  out[kOffLevel] = kLevel1;
  out[kOffNameLength] = static_cast<uint8_t>(base_name);
  std::memcpy(out + kOffName, header.name.data(), base_name);
  uint8_t* tail = out + kOffName + base_name;
  Store16(tail, header.crc);
  tail[2] = kOsMsdos;
  Store16(tail + 3, extended_length);
  uint8_t sum = 0;
  // Summed last, since it covers every base byte from the method on; changing one of them later
  // would need a new sum.
  for (int i = kOffMethod; i < base_length; ++i) sum = static_cast<uint8_t>(sum + out[i]);
  out[kOffChecksum] = sum;
  if (in_base) return base_length;

  uint8_t* ext = out + base_length;
  ext[0] = kExtendedFileName;
  std::memcpy(ext + 1, header.name.data(), header.name.size());
  Store16(ext + 1 + header.name.size(), 0);  // no further extended header
  return base_length + extended_length;
}

}  // namespace lzh
