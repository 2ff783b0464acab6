#include <gtest/gtest.h>

#include <cstring>

#include "archive/crc16.h"

namespace {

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

}  // namespace
