// The stub's prefix-code decoding, built for the host: the slow path that
// walks codes longer than its look-up table, on codes that Deflate allows
// to be incomplete. A bit pattern such a code lacks must come back as no
// symbol, whichever bit it runs out at.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sfx/stub/huffman.h"
#include "sfx/stub/stream.h"
#include "stub_host_dos.h"

namespace {

// Decodes one symbol from `bytes` with the code that `lengths` gives.
int DecodeFrom(const std::vector<uint8_t>& lengths, const std::vector<uint8_t>& bytes) {
  static sfx::Huffman h;
  EXPECT_TRUE(
      sfx::BuildHuffman(&h, lengths.data(), static_cast<uint16_t>(lengths.size()), false, true));
  sfx_host::input = bytes.data();
  sfx_host::input_size = bytes.size();
  sfx_host::input_at = 0;
  sfx::StartInput(0, static_cast<uint32_t>(bytes.size()));
  return sfx::DecodeSymbol(&h);
}

TEST(StubHuffmanTest, APatternAnIncompleteCodeLacksIsNoSymbol) {
  struct Case {
    const char* what;
    std::vector<uint8_t> lengths;
    std::vector<uint8_t> bytes;
    int expected;
  } cases[] = {
      // No code at all (a Deflate block of literals only): every pattern
      // runs to the 16th bit, where the code passes 32767.
      {"an empty code", std::vector<uint8_t>(30, 0), {0xFF, 0xFF, 0xFF}, -1},
      {"an empty code, the first bit set", std::vector<uint8_t>(30, 0), {0x01, 0x00, 0x00}, -1},
      // One distance code of one bit: "0" is symbol 3, "1" is none.
      {"one code of one bit, its pattern", {0, 0, 0, 1}, {0x00, 0x00, 0x00}, 3},
      {"one code of one bit, the other pattern", {0, 0, 0, 1}, {0xFF, 0xFF, 0xFF}, -1},
      // A code of 12 bits is found by the slow path.
      {"one code of twelve bits", {12}, {0x00, 0x00, 0x00}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeFrom(c.lengths, c.bytes), c.expected);
  }
}

}  // namespace
