// Hand-made streams for the edges of each method that the real archives
// may not reach, and damaged data of every method: always an error, never
// a crash, never more output than the member declares.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "support/fixtures.h"
#include "test_packers.h"
#include "zip/member_reader.h"
#include "zip/zip_archive.h"
#include "zip/zip_format.h"
#include "zip_builder.h"
#include "zip_test_util.h"

namespace {

using archive::Status;
using zip_test::BitWriter;
using zip_test::Bzip2;
using zip_test::RawDeflate;
using zip_test::TestMember;
using zip_test::ZipLzma;
using zip_test::ZipLzmaWithoutMarker;

// Decodes the one member of a crafted archive.
archive::Status DecodeOnly(const TestMember& member, std::string* out) {
  std::string bytes = zip_test::BuildZip({member});
  archive::MemoryArchiveFile file(bytes.data(), bytes.size());
  archive::Status status;
  *out = zip_test::ReadMember(file, member.name, &status);
  return status;
}

// --- Shrink ---------------------------------------------------------------

std::string ShrinkCodes(const std::vector<std::pair<int, int>>& codes) {
  BitWriter w;
  for (auto [code, bits] : codes) w.Bits(code, bits);
  return w.Finish();
}

struct ShrinkCase {
  const char* what;
  std::vector<std::pair<int, int>> codes;  // code, bits
  std::string expected;
};

TEST(ShrinkTest, HandMadeStreams) {
  const ShrinkCase cases[] = {
      {"one literal", {{'A', 9}}, "A"},
      // A B defines 257 = AB; 257 then spells it.
      {"a defined code", {{'A', 9}, {'B', 9}, {257, 9}}, "ABAB"},
      // 258 is the code being defined by this very step: B + its first byte.
      {"the code being defined", {{'A', 9}, {'B', 9}, {258, 9}}, "ABBB"},
      // After 256,1 codes are 10 bits wide.
      {"code size grows", {{'A', 9}, {256, 9}, {1, 9}, {'B', 10}, {257, 10}}, "ABAB"},
      // 256,2 frees the leaf 257 (AB); the next entry reuses 257 as BA.
      {"partial clear", {{'A', 9}, {'B', 9}, {256, 9}, {2, 9}, {'A', 9}, {257, 9}}, "ABABA"},
      // 258 (ABA) extends 257 (AB): only 258 is a leaf, and it is reused.
      {"partial clear keeps parents",
       {{'A', 9}, {'B', 9}, {257, 9}, {'A', 9}, {256, 9}, {2, 9}, {'C', 9}, {258, 9}, {257, 9}},
       "ABABACAC"
       "AB"},
  };
  for (const ShrinkCase& c : cases) {
    std::string out;
    archive::Status status = DecodeOnly(
        TestMember::Packed("S", zip::kShrunk, 0, ShrinkCodes(c.codes), c.expected), &out);
    EXPECT_EQ(status, archive::Status::kOk) << c.what << ": " << archive::StatusText(status);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

TEST(ShrinkTest, BadCodesAreErrors) {
  const std::vector<std::pair<int, int>> bad[] = {
      {{300, 9}},                    // the first code is no literal
      {{'A', 9}, {400, 9}},          // a code never defined
      {{'A', 9}, {256, 9}, {3, 9}},  // no such control code
  };
  for (const auto& codes : bad) {
    std::string out;
    EXPECT_EQ(
        DecodeOnly(TestMember::Packed("S", zip::kShrunk, 0, ShrinkCodes(codes), "ABCDEFGH"), &out),
        archive::Status::kCorrupt);
  }
}

// --- Reduce ---------------------------------------------------------------

// Stage one with every follower set empty: each byte is 8 plain bits.
std::string ReduceBytes(const std::vector<int>& bytes) {
  BitWriter w;
  for (int j = 0; j < 256; ++j) w.Bits(0, 6);
  for (int b : bytes) w.Byte(static_cast<uint8_t>(b));
  return w.Finish();
}

std::string Alternating(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += i % 2 ? 'y' : 'x';
  return s;
}

TEST(ReduceTest, DleSequencesForEachFactor) {
  struct Case {
    int factor;
    std::vector<int> bytes;
    std::string expected;
  } cases[] = {
      // DLE 0 is a literal 144.
      {1,
       {'A', 144, 0, 'B'},
       std::string("A\x90"
                   "B")},
      // Factor 1: length in the low 7 bits (+3), distance (high bit * 256) + next + 1.
      {1, {'A', 'B', 'C', 144, 0x01, 2}, "ABCABCA"},
      // A length field of all ones takes the next byte as more length:
      // 63 + 1 + 3 bytes from 2 back.
      {2, {'x', 'y', 144, 0x3f, 1, 1}, Alternating(69)},
      // Factor 4: the high four bits of V give distance bits 8 to 11; before
      // the start of the output there are zeros.
      {4, {'Q', 144, 0x10, 0}, std::string("Q") + std::string(3, '\0')},
  };
  for (const Case& c : cases) {
    std::string out;
    uint16_t method = static_cast<uint16_t>(zip::kReduced1 + c.factor - 1);
    archive::Status status =
        DecodeOnly(TestMember::Packed("R", method, 0, ReduceBytes(c.bytes), c.expected), &out);
    EXPECT_EQ(status, archive::Status::kOk) << "factor " << c.factor;
    EXPECT_EQ(out, c.expected) << "factor " << c.factor;
  }
}

TEST(ReduceTest, FollowerSetsPickTheNextByte) {
  // S(0) = {H}, S(H) = {I}, S(I) = {J}: after the start (last byte 0) a 0
  // bit and a one-bit index give H; then a 0 bit and index 0 give I; then a
  // 1 bit and 8 plain bits give a byte outside S(I).
  BitWriter w;
  for (int j = 255; j >= 0; --j) {
    if (j == 0 || j == 'H' || j == 'I') {
      w.Bits(1, 6);
      w.Byte(j == 0 ? 'H' : j == 'H' ? 'I' : 'J');
    } else {
      w.Bits(0, 6);
    }
  }
  w.Bits(0, 1);
  w.Bits(0, 1);  // index 0 of S(0)
  w.Bits(0, 1);
  w.Bits(0, 1);  // index 0 of S('H')
  w.Bits(1, 1);
  w.Byte('!');
  std::string out;
  EXPECT_EQ(DecodeOnly(TestMember::Packed("R", zip::kReduced1, 0, w.Finish(), "HI!"), &out),
            archive::Status::kOk);
  EXPECT_EQ(out, "HI!");
}

// --- Implode --------------------------------------------------------------

// Every symbol of a tree the same length: one run byte per 16 symbols.
void FlatTree(BitWriter* w, int symbols, int length) {
  w->Byte(static_cast<uint8_t>(symbols / 16 - 1));
  for (int i = 0; i < symbols / 16; ++i) w->Byte(static_cast<uint8_t>(0xf0 | (length - 1)));
}

// With equal lengths the canonical code of symbol s is s; Implode sends
// it with every bit inverted.
void FlatCode(BitWriter* w, int symbol, int length) {
  w->Code(~symbol & ((1 << length) - 1), length);
}

struct ImplodeStep {
  int literal = -1;  // or a match:
  int distance = 0;
  int length = 0;
};

std::string ImplodeStream(bool big_window, bool literal_tree,
                          const std::vector<ImplodeStep>& steps) {
  BitWriter w;
  if (literal_tree) FlatTree(&w, 256, 8);
  FlatTree(&w, 64, 6);  // lengths
  FlatTree(&w, 64, 6);  // distances
  const int low_bits = big_window ? 7 : 6;
  const int min_match = literal_tree ? 3 : 2;
  for (const ImplodeStep& s : steps) {
    if (s.literal >= 0) {
      w.Bits(1, 1);
      if (literal_tree) {
        FlatCode(&w, s.literal, 8);
      } else {
        w.Byte(static_cast<uint8_t>(s.literal));
      }
      continue;
    }
    w.Bits(0, 1);
    int d = s.distance - 1;
    w.Bits(d & ((1 << low_bits) - 1), low_bits);
    FlatCode(&w, d >> low_bits, 6);
    int l = s.length - min_match;
    FlatCode(&w, l < 63 ? l : 63, 6);
    if (l >= 63) w.Byte(static_cast<uint8_t>(l - 63));
  }
  return w.Finish();
}

std::string Expand(const std::vector<ImplodeStep>& steps) {
  std::string out;
  for (const ImplodeStep& s : steps) {
    if (s.literal >= 0) {
      out += static_cast<char>(s.literal);
      continue;
    }
    for (int i = 0; i < s.length; ++i) {
      long from = static_cast<long>(out.size()) - s.distance;
      out += from < 0 ? '\0' : out[from];
    }
  }
  return out;
}

TEST(ImplodeTest, WindowsAndTreeCounts) {
  // 300 varied literals, then a match 201 back (whose low distance bits
  // differ between the 4 KB and 8 KB forms), a long match with the length
  // byte, and one reaching before the start.
  std::vector<ImplodeStep> steps;
  for (int i = 0; i < 300; ++i) steps.push_back({(i * 7) % 251, 0, 0});
  steps.push_back({-1, 201, 20});
  steps.push_back({-1, 3, 150});
  std::vector<ImplodeStep> before_start = {{'Z', 0, 0}, {-1, 10, 5}};
  for (int flags : {0, 2, 4, 6}) {
    bool big = flags & zip::kFlagImplode8kWindow;
    bool three = flags & zip::kFlagImplode3Trees;
    for (const auto& s : {steps, before_start}) {
      std::string expected = Expand(s);
      std::string out;
      archive::Status status =
          DecodeOnly(TestMember::Packed("I", zip::kImploded, static_cast<uint16_t>(flags),
                                        ImplodeStream(big, three, s), expected),
                     &out);
      EXPECT_EQ(status, archive::Status::kOk) << "flags " << flags;
      EXPECT_TRUE(out == expected) << "flags " << flags;
    }
  }
}

TEST(ImplodeTest, OverSubscribedTreeIsAnError) {
  BitWriter w;
  w.Byte(0);
  w.Byte(0xf0);  // 16 codes of one bit: no such code
  w.Byte(0);
  w.Byte(0xf0);
  std::string out;
  EXPECT_EQ(DecodeOnly(TestMember::Packed("I", zip::kImploded, 0, w.Finish(), "abc"), &out),
            archive::Status::kCorrupt);
}

// --- Deflate64 ------------------------------------------------------------

// A stored block, then a fixed-code block with length code 285 (16 extra
// bits in Deflate64) and distance code 30 (beyond Deflate's 32 KB).
TEST(Deflate64Test, LongLengthsAndDistances) {
  std::string literal;
  for (int i = 0; i < 40000; ++i) literal += static_cast<char>((i * 31 + i / 256) & 0xff);
  BitWriter w;
  w.Bits(0, 1);
  w.Bits(0, 2);
  std::string bytes = w.Finish();  // a stored block's length starts at a byte boundary
  BitWriter tail;
  tail.Bits(40000 & 0xffff, 16);
  tail.Bits(~40000 & 0xffff, 16);
  for (char c : literal) tail.Byte(static_cast<uint8_t>(c));
  tail.Bits(1, 1);         // last block
  tail.Bits(1, 2);         // fixed codes
  tail.Code(0xc0 + 5, 8);  // symbol 285
  tail.Bits(997, 16);      // length 3 + 997
  tail.Code(30, 5);        // distance code 30
  tail.Bits(2231, 14);     // distance 32769 + 2231
  tail.Code(0, 7);         // end of block
  std::string expected = literal;
  for (int i = 0; i < 1000; ++i) expected += expected[expected.size() - 35000];
  std::string out;
  archive::Status status = DecodeOnly(
      TestMember::Packed("D", zip::kDeflate64, 0, bytes + tail.Finish(), expected), &out);
  EXPECT_EQ(status, archive::Status::kOk) << archive::StatusText(status);
  EXPECT_TRUE(out == expected);
}

// --- the library methods ----------------------------------------------------

std::string SampleText(size_t n) {
  std::string s;
  while (s.size() < n)
    s += "The quick brown fox jumps over the lazy dog " + std::to_string(s.size()) + "\n";
  s.resize(n);
  return s;
}

TEST(LibraryMethodsTest, EmptyOneByteAndLargerMembers) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{100000}}) {
    std::string content = SampleText(n);
    const TestMember members[] = {
        TestMember::Packed("d", zip::kDeflated, 0, RawDeflate(content), content),
        TestMember::Packed("b", zip::kBzip2, 0, Bzip2(content), content),
        TestMember::Packed("l", zip::kLzma, zip::kFlagLzmaEndMarker, ZipLzma(content), content),
        TestMember::Stored("s", content),
    };
    for (const TestMember& m : members) {
      std::string out;
      archive::Status status = DecodeOnly(m, &out);
      EXPECT_EQ(status, archive::Status::kOk)
          << m.name << " " << n << ": " << archive::StatusText(status);
      EXPECT_TRUE(out == content) << m.name << " " << n;
    }
  }
}

TEST(LibraryMethodsTest, LzmaWithoutEndMarkerEndsAtTheDeclaredLength) {
  std::string content = SampleText(5000);
  std::string out;
  EXPECT_EQ(
      DecodeOnly(TestMember::Packed("l", zip::kLzma, 0, ZipLzmaWithoutMarker(content), content),
                 &out),
      Status::kOk);
  EXPECT_TRUE(out == content);
}

// Lengths on both sides of the decoders' 64 KB output chunks, of text and
// of one letter repeated: at a ratio of hundreds to one a library takes in
// its last input bytes while its output is full, and still holds output
// when the input has ended.
TEST(LibraryMethodsTest, EveryLibraryIsDrainedAtTheEndOfItsInput) {
  std::vector<size_t> sizes = {262304, 1000000};
  for (size_t k = 1; k <= 4; ++k) {
    for (size_t d = 0; d <= 4; ++d) sizes.push_back(k * 65536 + d - 2);
  }
  struct Method {
    const char* name;
    uint16_t method;
    uint16_t flags;
    std::function<std::string(const std::string&)> pack;
  };
  const Method methods[] = {
      {"Deflate -1", zip::kDeflated, 0, [](const std::string& s) { return RawDeflate(s, 1); }},
      {"Deflate -9", zip::kDeflated, 0, [](const std::string& s) { return RawDeflate(s, 9); }},
      {"BZip2", zip::kBzip2, 0, [](const std::string& s) { return Bzip2(s); }},
      {"LZMA, end marker", zip::kLzma, zip::kFlagLzmaEndMarker,
       [](const std::string& s) { return ZipLzma(s, 1); }},
      {"LZMA, no marker", zip::kLzma, 0,
       [](const std::string& s) { return ZipLzmaWithoutMarker(s, 1); }},
  };
  for (bool one_letter : {true, false}) {
    for (size_t n : sizes) {
      std::string content = one_letter ? std::string(n, 'a') : SampleText(n);
      for (const Method& m : methods) {
        std::string out;
        Status status =
            DecodeOnly(TestMember::Packed("m", m.method, m.flags, m.pack(content), content), &out);
        EXPECT_EQ(status, Status::kOk)
            << m.name << ", " << n << (one_letter ? " letters: " : " of text: ")
            << archive::StatusText(status);
        EXPECT_TRUE(out == content) << m.name << ", " << n;
      }
    }
  }
}

// --- damaged data -----------------------------------------------------------

// The compressed data of a real member, for damaging.
TestMember RawMember(const std::string& zip_path, const std::string& name) {
  archive::HostArchiveFile file;
  TestMember m;
  if (file.Open(zip_path) != archive::Status::kOk) return m;
  zip::ZipArchive archive;
  if (archive.Open(&file) != archive::Status::kOk) return m;
  zip::DirectoryReader reader(archive);
  zip::Entry e;
  while (reader.Next(&e)) {
    if (e.name != name) continue;
    uint8_t h[30];
    archive::ReadExactly(file, e.local_header_offset, h, 30);
    uint64_t data = e.local_header_offset + 30 + (h[26] | h[27] << 8) + (h[28] | h[29] << 8);
    m.name = name;
    m.method = e.method;
    m.flags = e.flags;
    m.crc = e.crc;
    m.uncompressed_size = e.uncompressed_size;
    m.data.resize(e.compressed_size);
    archive::ReadExactly(file, data, reinterpret_cast<uint8_t*>(m.data.data()), m.data.size());
  }
  return m;
}

struct SizeCheckingSink : archive::Sink {
  bool Write(const uint8_t*, size_t n) override {
    total += n;
    return true;
  }
  uint64_t total = 0;
};

void ExpectDamageCaught(const TestMember& good, const std::string& what) {
  ASSERT_FALSE(good.data.empty()) << what;
  const size_t n = good.data.size();
  std::vector<std::pair<std::string, TestMember>> damaged;
  // Not just the last bytes: LZMA data whose end marker alone is missing is
  // whole, and its CRC says so.
  for (size_t cut : {size_t{0}, size_t{1}, n / 2, n - 8}) {
    TestMember m = good;
    m.data.resize(cut);
    damaged.push_back({"cut at " + std::to_string(cut), m});
  }
  // Not byte 0: ZIP's LZMA header opens with an encoder version nobody reads.
  for (size_t at : {size_t{2}, n / 4, n / 2, 3 * n / 4, n - 3}) {
    TestMember m = good;
    m.data[at] = static_cast<char>(m.data[at] ^ 0xff);
    damaged.push_back({"flip at " + std::to_string(at), m});
  }
  for (const auto& [how, m] : damaged) {
    std::string bytes = zip_test::BuildZip({m});
    archive::MemoryArchiveFile file(bytes.data(), bytes.size());
    zip::ZipArchive archive;
    ASSERT_EQ(archive.Open(&file), archive::Status::kOk);
    zip::DirectoryReader reader(archive);
    zip::Entry e;
    ASSERT_TRUE(reader.Next(&e));
    SizeCheckingSink sink;
    archive::Status status = zip::ExtractMember(file, e, sink);
    EXPECT_NE(status, archive::Status::kOk) << what << ", " << how;
    EXPECT_LE(sink.total, m.uncompressed_size) << what << ", " << how;
  }
}

TEST(DamagedDataTest, EveryMethodReportsAnError) {
  std::string dir = zip_test::LegacyDir();
  QUARLO_NEED_FIXTURE(!dir.empty(), "legacy archives (not found at " << QUARLO_LEGACY_DIR << ")");
  struct Source {
    const char* zip;
    const char* member;
    const char* what;
  } sources[] = {
      {"PKZ80B1.ZIP", "TEST.ANS", "Shrunk"},      {"PKZ80B1.ZIP", "TEST.PNG", "Reduced1"},
      {"PKZ80B2.ZIP", "TEST.PNG", "Reduced2"},    {"PKZ80B3.ZIP", "TEST.PNG", "Reduced3"},
      {"PKZ80B4.ZIP", "TEST.PNG", "Reduced4"},    {"PKZ110EI.ZIP", "TEST.PNG", "Imploded 4K"},
      {"IMPLODE.ZIP", "TEST.PNG", "Imploded 8K"}, {"PKZ204EX.ZIP", "TEST.PNG", "Deflated"},
  };
  for (const Source& s : sources) {
    TestMember m = RawMember(dir + "/" + s.zip, s.member);
    ExpectDamageCaught(m, s.what);
  }
}

TEST(DamagedDataTest, LibraryAndDeflate64MethodsReportAnError) {
  std::string content = SampleText(20000);
  ExpectDamageCaught(TestMember::Packed("b", zip::kBzip2, 0, Bzip2(content), content), "BZip2");
  ExpectDamageCaught(
      TestMember::Packed("l", zip::kLzma, zip::kFlagLzmaEndMarker, ZipLzma(content), content),
      "LZMA");
  // Deflate's fixed and dynamic blocks are Deflate64's too.
  ExpectDamageCaught(TestMember::Packed("d", zip::kDeflate64, 0, RawDeflate(content), content),
                     "Deflate64");
}

}  // namespace
