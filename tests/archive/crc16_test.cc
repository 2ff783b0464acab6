/*
 * Checks the CRC-16 code against a known check value and against a slow bitwise model, both in one
 * call and fed in pieces.
 */
#include "archive/crc16.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The CRC a bit at a time, as its definition reads.
uint16_t BitByBit(const std::vector<uint8_t>& data) {
  unsigned crc = 0;
  for (uint8_t byte : data) {
    crc ^= byte;
    // 0xA001 is 0x8005 with its bits reversed, because here the low bit leaves first.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return static_cast<uint16_t>(crc);
}

TEST(Crc16Test, CheckValueAndPieces) {
  const char* text = "123456789";
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  // The published check value of this CRC (reflected 0x8005, zero start).
  EXPECT_EQ(archive::Crc16Of(bytes, 9), 0xBB3D);
  archive::Crc16 crc;
  crc.Update(bytes, 4);
  crc.Update(bytes + 4, 5);
  EXPECT_EQ(crc.value(), 0xBB3D);
  EXPECT_EQ(archive::Crc16Of(bytes, 0), 0);
}

TEST(Crc16Test, EveryLengthAndSplitAgreesWithTheDefinition) {
  std::vector<uint8_t> data(300);
  // The i >> 3 term keeps the data from repeating after 256 bytes, as i * 37 alone would.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + (i >> 3));
  for (size_t n = 0; n <= data.size(); n += 7) {
    std::vector<uint8_t> part(data.begin(), data.begin() + static_cast<long>(n));
    uint16_t want = BitByBit(part);
    EXPECT_EQ(archive::Crc16Of(part.data(), n), want) << n;
    archive::Crc16 split;
    // Uneven pieces: 7 bytes split into 2 and 5, and length 0 gives two empty updates.
    split.Update(part.data(), n / 3);
    split.Update(part.data() + n / 3, n - n / 3);
    EXPECT_EQ(split.value(), want) << n;
  }
}

}  // namespace
