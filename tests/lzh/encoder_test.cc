// The member writer and the -lh5- encoder: a table of inputs, each written
// as a member, read back by our reader and by lhasa, bsdtar and 7-Zip.
#include <gtest/gtest.h>

#include "lzh/block_writer.h"
#include "lzh/lzh_format.h"
#include "lzh/member_header.h"
#include "lzh/member_writer.h"
#include "lzh_test_util.h"
#include "lzh_tools.h"
#include "support/fixtures.h"

namespace {

using lzh_test::RandomBytes;
using lzh_test::StringOutput;
using lzh_test::StringSource;
using lzh_test::Text;

struct Input {
  const char* name;
  std::string bytes;
  bool stored;  // what the writer must choose
};

std::string Repeat(const std::string& piece, size_t n) {
  std::string s;
  while (s.size() < n) s += piece;
  s.resize(n);
  return s;
}

// Lines of a listing in which every field recurs, at distances of its own.
std::string Records(int count) {
  std::string s;
  uint32_t x = 12345;
  for (int i = 0; i < count; ++i) {
    x = x * 1103515245 + 12345;
    s += "  {\"id\": " + std::to_string(i) + ", \"area\": \"" + "ABCDEFGH"[x >> 29] +
         "\", \"level\": " + std::to_string((x >> 16) % 100) + "},\n";
  }
  return s;
}

std::vector<Input> Inputs() {
  std::string far = RandomBytes(9000, 7);
  std::string window = RandomBytes(lzh::kWindowSize, 8);
  return {
      {"EMPTY.TXT", "", true},
      {"ONE.BIN", "x", true},
      {"RUN.BIN", std::string(300000, '\x90'), false},
      // After the first block only 256-byte matches one byte back are
      // left: blocks whose literal/length and distance tables have one
      // symbol each.
      {"LONGRUN.BIN", std::string(17u << 20, 'a'), false},
      {"RANDOM.BIN", RandomBytes(100000, 1), true},
      {"TEXT64K.TXT", Text(65536), false},
      {"TEXT1M.TXT", Text(1u << 20), false},
      // A repeat exactly the window back can be matched; one further back cannot.
      {"WINDOW.BIN", window + window + far + far, false},
      // Text, noise, text: the statistics change, and so should the blocks.
      {"MIXED.BIN",
       Text(200000) + RandomBytes(200000, 3) + Repeat("ABCD\x00\x01", 100000) + Text(150000),
       false},
      {"lower.txt", Text(5000), false},
      // The parse takes the input 32 KB at a time: a match longer than it
      // searches within, running over the end of a chunk, makes that
      // chunk longer; the member ends inside such a match.
      {"ACROSS.BIN", far.substr(0, 32 * 1024 - 100) + std::string(5000, 'z') + far.substr(0, 3000),
       false},
      {"ENDSIN.BIN", RandomBytes(32 * 1024 - 3, 9) + std::string(700, '\x01'), false},
      // Records whose fields repeat at many distances: the cheapest path
      // is seldom the longest match first.
      {"RECORDS.TXT", Records(30000), false},
  };
}

TEST(Encoder, EveryInputReadsBackFromOurReaderAndTheIndependentTools) {
  QUARLO_NEED_FIXTURE(lzh_test::HaveAllTools(), "lhasa, bsdtar and 7z (scripts/install-deps)");
  StringOutput out;
  std::vector<std::pair<std::string, std::string>> expected;
  for (const Input& input : Inputs()) {
    StringSource source(input.bytes, 10007);  // reads that end at odd places
    lzh::MemberInfo info{input.name, input.bytes.size(), 0x5A37, 0x7BDE};
    lzh::MemberOutcome outcome = lzh::WriteMember(&source, info, &out);
    ASSERT_EQ(outcome.status, archive::Status::kOk) << input.name;
    EXPECT_EQ(outcome.stored, input.stored) << input.name;
    EXPECT_EQ(outcome.original_size, input.bytes.size()) << input.name;
    if (!input.stored) {
      EXPECT_LT(outcome.packed_size, input.bytes.size()) << input.name;
    }
    expected.emplace_back(input.name, input.bytes);
  }
  lzh::WriteArchiveEnd(&out);

  std::vector<lzh_test::ReadMember> members;
  std::string problem;
  ASSERT_TRUE(lzh_test::ReadArchive(out.bytes(), &members, &problem)) << problem;
  ASSERT_EQ(members.size(), expected.size());
  for (size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(members[i].name, expected[i].first);
    EXPECT_TRUE(members[i].crc_ok) << members[i].name;
    EXPECT_EQ(members[i].decoded, expected[i].second) << members[i].name;
  }

  quarlo_test::ScratchBoard board;
  board.Write("TEST.LZH", out.bytes());
  EXPECT_EQ(lzh_test::CheckWithTools(board, "TEST.LZH", expected), "");
}

}  // namespace
