/*
 * Checks CRC-32 on empty text and on the standard check string, where a first piece's result seeds
 * the next.
 */
#include "archive/crc32.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

uint32_t Of(std::string_view text, uint32_t crc = 0) {
  return archive::Crc32(crc, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(Crc32Test, TheCheckValueWholeOrInPieces) {
  EXPECT_EQ(Of(""), 0u);
  EXPECT_EQ(Of("123456789"), 0xCBF43926u);
  EXPECT_EQ(Of("6789", Of("12345")), 0xCBF43926u);  // a member read in chunks
}

}  // namespace
