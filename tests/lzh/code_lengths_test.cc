// Code lengths: complete codes within the limit, whatever the counts.
#include "lzh/code_lengths.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The Kraft sum in units of 2^-16: exactly 65536 for a complete code.
uint64_t Kraft(const std::vector<uint8_t>& lengths) {
  // A code of length l takes 2^(16-l) of the 65536 units, so two codes of length 1 give 32768 each
  // and fill the space. Length 0 marks an unused symbol and adds nothing.
  uint64_t sum = 0;
  for (uint8_t l : lengths) {
    if (l != 0) sum += uint64_t{1} << (16 - l);
  }
  return sum;
}

TEST(CodeLengths, CompleteAndWithinTheLimitForSkewedCounts) {
  struct Case {
    const char* what;
    std::vector<uint32_t> freq;
  };
  std::vector<uint32_t> fibonacci(40);
  fibonacci[0] = fibonacci[1] = 1;
  for (size_t i = 2; i < fibonacci.size(); ++i) fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
  std::vector<uint32_t> wide(510, 1);
  // The counts add up to 4000000509, still within 32 bits.
  wide[7] = 4000000000u;
  std::vector<Case> cases = {
      {"two symbols", {5, 0, 0, 9}},
      {"equal counts", std::vector<uint32_t>(19, 3)},
      {"Fibonacci counts: an unlimited tree is 39 deep", fibonacci},
      {"one huge count among 509 small", wide},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> lengths(c.freq.size());
    int used =
        lzh::BuildCodeLengths(c.freq.data(), static_cast<int>(c.freq.size()), 16, lengths.data());
    int expected_used = 0;
    for (size_t i = 0; i < c.freq.size(); ++i) {
      if (c.freq[i] != 0) ++expected_used;
      EXPECT_LE(lengths[i], 16) << c.what;
      // A symbol has a code exactly when it occurs: a used one without a code could not be
      // written, and an unused one would waste code space.
      EXPECT_EQ(lengths[i] == 0, c.freq[i] == 0) << c.what << " symbol " << i;
    }
    EXPECT_EQ(used, expected_used) << c.what;
    EXPECT_EQ(Kraft(lengths), 65536u) << c.what;
  }
}

TEST(CodeLengths, OptimalWhenTheLimitDoesNotBind) {
  // Counts 1, 1, 2, 4: lengths 3, 3, 2, 1 (14 bits in all).
  uint32_t freq[4] = {1, 1, 2, 4};
  uint8_t lengths[4];
  lzh::BuildCodeLengths(freq, 4, 16, lengths);
  // Two bits for each symbol would cost 16.
  EXPECT_EQ(lzh::CodedBits(freq, lengths, 4), 14u);
}

TEST(CodeLengths, CanonicalCodesRunShortestFirstThenBySymbol) {
  uint8_t lengths[5] = {2, 1, 3, 0, 3};
  uint16_t codes[5];
  // Symbol 1 gets 0; then (0+1)<<1 gives symbol 0 the code 10, (10+1)<<1 gives symbol 2 the code
  // 110, and symbol 4 follows with 111. Symbol 3 has no code, so codes[3] is not examined.
  lzh::CanonicalCodes(lengths, 5, codes);
  EXPECT_EQ(codes[1], 0b0);
  EXPECT_EQ(codes[0], 0b10);
  EXPECT_EQ(codes[2], 0b110);
  EXPECT_EQ(codes[4], 0b111);
}

}  // namespace
