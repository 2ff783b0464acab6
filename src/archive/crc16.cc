#include "archive/crc16.h"

#include <array>

namespace archive {

namespace {

constexpr std::array<uint16_t, 256> MakeTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    table[byte] = static_cast<uint16_t>(crc);
  }
  return table;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();

}  // namespace

void Crc16::Update(const uint8_t* data, size_t n) {
  uint16_t crc = value_;
  for (size_t i = 0; i < n; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ kTable[(crc ^ data[i]) & 0xff]);
  value_ = crc;
}

uint16_t Crc16Of(const uint8_t* data, size_t n) {
  Crc16 crc;
  crc.Update(data, n);
  return crc.value();
}

}  // namespace archive
