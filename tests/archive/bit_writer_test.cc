/*
 * Feeds the same codes to the LSB-first and the MSB-first bit writer and compares the bytes that
 * reach a collecting sink. Each writer is aligned before its sink is flushed, so that the last
 * partial byte is handed over before the buffered bytes are delivered. A longer run then checks
 * the total size and reads its last code back bit by bit.
 */
#include "archive/bit_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Collected : public archive::ByteOutput {
 public:
  std::vector<uint8_t> bytes;

 protected:
  bool Deliver(const uint8_t* data, size_t n) override {
    bytes.insert(bytes.end(), data, data + n);
    return true;
  }
};

struct Code {
  uint32_t value;
  int count;
};

TEST(BitWriterTest, BothOrders) {
  struct Case {
    std::vector<Code> codes;
    std::vector<uint8_t> lsb;
    std::vector<uint8_t> msb;
  };
  // In the second case 101 and 11111 share a byte. LSB first puts the 5 in the low bits, 0xf8 |
  // 0x05 = 0xfd; MSB first reads 10111111, 0xbf.
  const Case cases[] = {
      {{{1, 1}}, {0x01}, {0x80}},
      {{{0x5, 3}, {0x1f, 5}}, {0xfd}, {0xbf}},
      // A 9-bit code straddles bytes; the leftover bit is padded with zero.
      {{{0x1ab, 9}}, {0xab, 0x01}, {0xd5, 0x80}},
      // Bits above the count are ignored.
      {{{0xffffff02, 2}, {0, 6}}, {0x02}, {0x80}},
      {{{0xdeadbeef, 32}}, {0xef, 0xbe, 0xad, 0xde}, {0xde, 0xad, 0xbe, 0xef}},
      {{{0, 0}}, {}, {}},
  };
  for (const Case& c : cases) {
    Collected lsb_out, msb_out;
    archive::LsbBitWriter lsb(&lsb_out);
    archive::MsbBitWriter msb(&msb_out);
    uint64_t bits = 0;
    for (const Code& code : c.codes) {
      lsb.Write(code.value, code.count);
      msb.Write(code.value, code.count);
      bits += static_cast<uint64_t>(code.count);
    }
    // Taken before AlignToByte, so the padding bits are not in the expected count.
    EXPECT_EQ(lsb.bits_written(), bits);
    lsb.AlignToByte();
    msb.AlignToByte();
    ASSERT_TRUE(lsb_out.Flush());
    ASSERT_TRUE(msb_out.Flush());
    EXPECT_EQ(lsb_out.bytes, c.lsb);
    EXPECT_EQ(msb_out.bytes, c.msb);
  }
}

TEST(BitWriterTest, LongStreamsPassThroughTheBuffer) {
  Collected out;
  archive::LsbBitWriter bits(&out);
  for (uint32_t i = 0; i < 100000; ++i) bits.Write(i & 0x1fff, 13);
  bits.AlignToByte();
  ASSERT_TRUE(out.Flush());
  ASSERT_EQ(out.bytes.size(), (100000u * 13 + 7) / 8);
  EXPECT_EQ(out.count(), out.bytes.size());
  // Code 99999 starts at bit 99999 * 13.
  uint64_t at = 99999ull * 13;
  uint32_t got = 0;
  // Gathers the code from its lowest bit up, the order in which this writer lays it down.
  for (int b = 0; b < 13; ++b, ++at) got |= ((out.bytes[at / 8] >> (at % 8)) & 1u) << b;
  EXPECT_EQ(got, 99999u & 0x1fff);
}

}  // namespace
