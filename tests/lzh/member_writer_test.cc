// Member headers byte by byte against the format note, the choice of
// -lh0-, the failures of a member, and blocks of the rarer table forms
// through the independent tools.
#include "lzh/member_writer.h"

#include <gtest/gtest.h>

#include "archive/bit_writer.h"
#include "archive/crc16.h"
#include "lzh/block_writer.h"
#include "lzh/lzh_format.h"
#include "lzh/member_header.h"
#include "lzh_test_util.h"
#include "lzh_tools.h"
#include "support/fixtures.h"

namespace {

using lzh_test::StringOutput;
using lzh_test::StringSource;

// Reads n bytes, at most 4, as a little-endian number, starting from the highest: the bytes 34 12
// give 0x1234. The cast keeps a char of 0x80 or more from being sign-extended over the upper bits.
uint32_t Le(const std::string& s, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// Walks the header field by field at fixed offsets up to the name at 22; what follows the name
// moves with its length n.
TEST(MemberWriter, HeaderBytesAreTheLevelOneLayout) {
  struct Case {
    std::string name;
    bool extended;  // too long for the base header
  };
  // The lengths 230 and 231 lie on either side of the limit. The size byte holds 25 plus the name
  // length: 230 gives 255, the most a byte can hold, and 231 would give 256, so that name moves to
  // an extended header.
  for (const Case& c : {Case{"README.TXT", false}, Case{std::string(230, 'n'), false},
                        Case{std::string(231, 'n'), true}, Case{std::string(255, 'x'), true}}) {
    StringOutput out;
    std::string text = lzh_test::Text(3000);
    StringSource source(text);
    lzh::MemberOutcome outcome =
        lzh::WriteMember(&source, {c.name, text.size(), 0x5A37, 0x7BDE}, &out);
    ASSERT_EQ(outcome.status, archive::Status::kOk);
    const std::string& a = out.bytes();
    // A name in the extended header leaves the base header's own name empty, which makes the base
    // 27 bytes long.
    size_t n = c.extended ? 0 : c.name.size();
    size_t base = 27 + n;
    EXPECT_EQ(static_cast<uint8_t>(a[0]), base - 2) << "header size";
    uint8_t sum = 0;
    // The sum starts after the size and checksum bytes themselves and wraps at 256.
    for (size_t i = 2; i < base; ++i) sum = static_cast<uint8_t>(sum + a[i]);
    EXPECT_EQ(static_cast<uint8_t>(a[1]), sum) << "checksum";
    EXPECT_EQ(a.substr(2, 5), "-lh5-");
    // One type byte, the name, and two bytes for the size of the next extension: a name of 231
    // gives 234.
    size_t extended = c.extended ? c.name.size() + 3 : 0;
    EXPECT_EQ(Le(a, 7, 4), outcome.packed_size + extended) << "packed size counts the extension";
    EXPECT_EQ(Le(a, 11, 4), text.size());
    EXPECT_EQ(Le(a, 15, 2), 0x7BDEu) << "time";
    EXPECT_EQ(Le(a, 17, 2), 0x5A37u) << "date";
    EXPECT_EQ(static_cast<uint8_t>(a[19]), 0x20);
    EXPECT_EQ(a[20], 1) << "level";
    EXPECT_EQ(static_cast<uint8_t>(a[21]), n);
    EXPECT_EQ(a.substr(22, n), c.extended ? "" : c.name);
    archive::Crc16 crc;
    crc.Update(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_EQ(Le(a, 22 + n, 2), crc.value());
    EXPECT_EQ(a[24 + n], 'M');
    // The base header ends with the size of the first extension, and 0 here says that there is
    // none.
    EXPECT_EQ(Le(a, 25 + n, 2), extended);
    if (c.extended) {
      EXPECT_EQ(a[base], 1) << "file name extension";
      EXPECT_EQ(a.substr(base + 1, c.name.size()), c.name);
      EXPECT_EQ(Le(a, base + 1 + c.name.size(), 2), 0u) << "no further extension";
    }
    // The three parts account for every byte, so nothing stray lies between them or after the
    // data.
    EXPECT_EQ(a.size(), base + extended + outcome.packed_size);
  }
}

TEST(MemberWriter, ALongNameReachesTheTools) {
  QUARLO_NEED_FIXTURE(lzh_test::HaveAllTools(), "lhasa, bsdtar and 7z (scripts/install-deps)");
  // At 244 characters the name is over the 230 the base header can take, so this goes through the
  // extended form.
  std::string name = std::string(240, 'L') + ".TXT";
  std::string text = lzh_test::Text(20000);
  StringOutput out;
  StringSource source(text);
  ASSERT_EQ(lzh::WriteMember(&source, {name, text.size(), 0x5A37, 0x7BDE}, &out).status,
            archive::Status::kOk);
  lzh::WriteArchiveEnd(&out);
  quarlo_test::ScratchBoard board;
  board.Write("LONG.LZH", out.bytes());
  EXPECT_EQ(lzh_test::CheckWithTools(board, "LONG.LZH", {{name, text}}), "");
}

// Noise cannot shrink, so the writer has to drop what it packed and start over. The counters show
// how: the output is cut back once and the source rewound once, for a second reading that stores
// the bytes.
TEST(MemberWriter, APackedAttemptThatLosesIsCutOffAndTheFileStored) {
  std::string noise = lzh_test::RandomBytes(1 << 20, 5);
  StringOutput out;
  StringSource source(noise);
  lzh::MemberOutcome outcome = lzh::WriteMember(&source, {"NOISE.BIN", noise.size(), 0, 0}, &out);
  ASSERT_EQ(outcome.status, archive::Status::kOk);
  EXPECT_TRUE(outcome.stored);
  EXPECT_EQ(out.cut_backs, 1);
  EXPECT_EQ(source.rewinds, 1);
  const std::string& a = out.bytes();
  EXPECT_EQ(a.substr(2, 5), "-lh0-");
  // The header is 27 bytes plus the 9 of NOISE.BIN. No end mark is added, so the file must follow
  // it directly and fill the rest; leftovers of the packed attempt would show in the size.
  EXPECT_EQ(a.size(), 27 + 9 + noise.size());
  EXPECT_EQ(a.substr(27 + 9), noise);
}

// Refuses whatever is delivered to it, as a full disk would, while the source stays readable; the
// error can then come only from the output.
class FailingOutput : public StringOutput {
 protected:
  bool Deliver(const uint8_t*, size_t) override { return false; }
};

// Each block has a source and an output of its own, so one failure cannot carry over into the
// next.
TEST(MemberWriter, FailuresAreReportedNotHidden) {
  std::string text = lzh_test::Text(200000);
  {
    SCOPED_TRACE("a read fails inside the file");
    StringSource source(text);
    // Lies well inside the 200000 bytes, so part of the file is read without error before the
    // failure.
    source.fail_at = 150000;
    StringOutput out;
    EXPECT_EQ(lzh::WriteMember(&source, {"A.TXT", text.size(), 0, 0}, &out).status,
              archive::Status::kReadError);
  }
  {
    SCOPED_TRACE("a read fails in a stored file");
    std::string noise = lzh_test::RandomBytes(200000, 9);
    StringSource source(noise);
    source.fail_at = 100;
    StringOutput out;
    EXPECT_EQ(lzh::WriteMember(&source, {"B.BIN", noise.size(), 0, 0}, &out).status,
              archive::Status::kReadError);
  }
  {
    SCOPED_TRACE("the archive cannot be written");
    StringSource source(text);
    FailingOutput out;
    EXPECT_EQ(lzh::WriteMember(&source, {"C.TXT", text.size(), 0, 0}, &out).status,
              archive::Status::kWriteError);
  }
}

TEST(MemberWriter, TheFileAsReadDecidesNotTheListedSize) {
  // The file grew after it was listed: all of it goes in, and the header says so.
  std::string text = lzh_test::Text(100000);
  StringOutput out;
  StringSource source(text);
  // The listed size is 10 while the source gives 100000 bytes. A header that kept the 10 would
  // make the reader stop early, and the decoded text would differ.
  lzh::MemberOutcome outcome = lzh::WriteMember(&source, {"GREW.TXT", 10, 0, 0}, &out);
  ASSERT_EQ(outcome.status, archive::Status::kOk);
  lzh::WriteArchiveEnd(&out);
  std::vector<lzh_test::ReadMember> members;
  std::string problem;
  ASSERT_TRUE(lzh_test::ReadArchive(out.bytes(), &members, &problem)) << problem;
  EXPECT_EQ(members[0].decoded, text);
  EXPECT_TRUE(members[0].crc_ok);
}

// A member made of one hand-built block, so that the table forms a real
// file rarely needs are sent as the tools expect.
std::string OneBlockMember(const char* name, const std::vector<lzh::Token>& tokens,
                           const std::string& original) {
  // The counts must come from the very tokens that are sent, since the block's codes are made for
  // the symbols counted here. A literal has no distance, so only matches add to the distance
  // counts.
  lzh::SymbolCounts counts;
  for (const lzh::Token& t : tokens) {
    ++counts.literal_length[t.symbol];
    if (t.symbol >= lzh::kFirstLengthSymbol) {
      ++counts.distance_class[lzh::DistanceClass(t.coded_distance)];
    }
  }
  StringOutput data;
  archive::MsbBitWriter bits(&data);
  lzh::WriteBlock(tokens.data(), static_cast<int>(tokens.size()), counts, &bits);
  // The last code seldom ends on a byte boundary; the rest of its byte is filled before the size
  // of the data is taken for the header.
  bits.AlignToByte();
  lzh::MemberHeader header;
  header.packed_size = static_cast<uint32_t>(data.bytes().size());
  header.original_size = static_cast<uint32_t>(original.size());
  archive::Crc16 crc;
  // The CRC covers the unpacked bytes, so a reader checks its decoding and not just the transfer.
  // The caller must pass in original exactly what the tokens decode to.
  crc.Update(reinterpret_cast<const uint8_t*>(original.data()), original.size());
  header.crc = crc.value();
  header.name = name;
  uint8_t bytes[lzh::kMaxHeaderBytes];
  int n = lzh::EncodeMemberHeader(header, bytes);
  return std::string(reinterpret_cast<char*>(bytes), n) + data.bytes();
}

// Builds one archive out of hand-made members set end to end, keeping beside each token list the
// bytes it should decode to, then has our reader and the tools read it.
TEST(BlockWriter, RareTableFormsReadBackInTheTools) {
  QUARLO_NEED_FIXTURE(lzh_test::HaveAllTools(), "lhasa, bsdtar and 7z (scripts/install-deps)");
  std::string archive;
  std::vector<std::pair<std::string, std::string>> expected;
  {
    // Every byte once: 256 lengths of 8, so the length code has one symbol.
    std::vector<lzh::Token> tokens;
    std::string original;
    // The counter is an int because a byte would wrap from 255 to 0 and the loop would never end.
    for (int b = 0; b < 256; ++b) {
      tokens.push_back({static_cast<uint16_t>(b), 0});
      original += static_cast<char>(b);
    }
    archive += OneBlockMember("ALLBYTES.BIN", tokens, original);
    expected.emplace_back("ALLBYTES.BIN", original);
  }
  {
    // One literal, then matches whose distances fall in every class.
    std::vector<lzh::Token> tokens = {{'q', 0}};
    std::string original = "q";
    // With the q these make 41 bytes of history, enough for the longest distance below, 33, to
    // stay inside the member.
    for (int i = 0; i < 40; ++i) {
      tokens.push_back({static_cast<uint16_t>('a' + i % 26), 0});
      original += static_cast<char>('a' + i % 26);
    }
    for (uint32_t d : {1u, 2u, 3u, 4u, 7u, 16u, 33u}) {
      // Length symbols start at length 3, so a match of 5 is the first one plus 2. The distance is
      // sent less one: 33 goes out as 32.
      tokens.push_back(
          {static_cast<uint16_t>(lzh::kFirstLengthSymbol + 5 - 3), static_cast<uint16_t>(d - 1)});
      // Copies byte by byte, as a decoder does, because a distance under 5 reaches into the copy
      // itself: at distance 1 the last byte is repeated five times.
      for (int k = 0; k < 5; ++k) original += original[original.size() - d];
    }
    archive += OneBlockMember("CLASSES.BIN", tokens, original);
    expected.emplace_back("CLASSES.BIN", original);
  }
  // The zero byte that ends an archive, put on by hand because these members do not go through the
  // archive writer.
  archive += '\0';
  quarlo_test::ScratchBoard board;
  board.Write("RARE.LZH", archive);
  std::vector<lzh_test::ReadMember> members;
  std::string problem;
  ASSERT_TRUE(lzh_test::ReadArchive(archive, &members, &problem)) << problem;
  EXPECT_EQ(lzh_test::CheckWithTools(board, "RARE.LZH", expected), "");
}

}  // namespace
