/*
 * Checks that 16-, 32- and 64-bit loads and stores put the low byte first, whatever the host's own
 * order.
 */
#include "archive/little_endian.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(LittleEndianTest, LoadsAndStoresLowByteFirst) {
  const uint8_t bytes[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xf8};
  EXPECT_EQ(archive::Load16(bytes), 0x0201);
  EXPECT_EQ(archive::Load32(bytes), 0x04030201u);
  EXPECT_EQ(archive::Load64(bytes), 0xf807060504030201ull);
  EXPECT_EQ(archive::Load32(bytes + 4), 0xf8070605u);  // high bit set: no sign spill

  uint8_t out[8] = {};
  archive::Store64(out, 0xf807060504030201ull);
  EXPECT_EQ(memcmp(out, bytes, 8), 0);
  // Overwrites only the first four bytes of out, and the load reads back just those.
  archive::Store32(out, 0xdeadbeef);
  EXPECT_EQ(archive::Load32(out), 0xdeadbeefu);
  archive::Store16(out, 0xfffe);
  EXPECT_EQ(out[0], 0xfe);
  EXPECT_EQ(out[1], 0xff);
}

}  // namespace
