#include "archive/crc16.h"

#include <array>

#include "archive/little_endian.h"

namespace archive {

namespace {

// Eight tables: table k takes a byte through k + 1 steps at once, so that
// eight bytes cost eight look-ups and no dependency chain between them.
using Tables = std::array<std::array<uint16_t, 256>, 8>;

constexpr Tables MakeTables() {
  Tables t{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    t[0][byte] = static_cast<uint16_t>(crc);
  }
  for (int k = 1; k < 8; ++k) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      uint16_t prev = t[k - 1][byte];
      t[k][byte] = static_cast<uint16_t>((prev >> 8) ^ t[0][prev & 0xff]);
    }
  }
  return t;
}

constexpr Tables kTables = MakeTables();

}  // namespace

void Crc16::Update(const uint8_t* data, size_t n) {
  uint32_t crc = value_;
  for (; n >= 8; n -= 8, data += 8) {
    uint64_t w = Load64(data) ^ crc;
    crc = kTables[7][w & 0xff] ^ kTables[6][(w >> 8) & 0xff] ^ kTables[5][(w >> 16) & 0xff] ^
          kTables[4][(w >> 24) & 0xff] ^ kTables[3][(w >> 32) & 0xff] ^
          kTables[2][(w >> 40) & 0xff] ^ kTables[1][(w >> 48) & 0xff] ^ kTables[0][w >> 56];
  }
  for (; n > 0; --n, ++data) crc = (crc >> 8) ^ kTables[0][(crc ^ *data) & 0xff];
  value_ = static_cast<uint16_t>(crc);
}

uint16_t Crc16Of(const uint8_t* data, size_t n) {
  Crc16 crc;
  crc.Update(data, n);
  return crc.value();
}

}  // namespace archive
