// The ARC writer: every method on every input of the table, read back by
// tools we did not write (nomarch and SEA ARC for the ARC methods, unar
// for PAK's own); the choice of the smallest; the header bytes as the
// format note gives them; and a real DOS ARC as the reference.
#include "arc/arc_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "arc/lzw_encoder.h"
#include "arc_test_util.h"
#include "archive/byte_output.h"
#include "archive/crc16.h"
#include "archive/input_source.h"
#include "archive/little_endian.h"
#include "archive/rewritable_output.h"
#include "support/scratch_board.h"

namespace {

using arc_test::Input;
using arc_test::Inputs;
using quarlo_test::ScratchBoard;

using StringOutput = archive::MemoryOutput;

// Packed DOS date and time: the year counts from 1980, so 32 is 2012, then month 9 and day 19; the
// time is 14:21 with seconds in steps of two, so 3 stands for 6 seconds.
constexpr archive::DosStamp kStamp{(32 << 9) | (9 << 5) | 19, (14 << 11) | (21 << 5) | 3};

// Writes `input` as a member in `method`, whatever the smallest would be.
void AddInMethod(const Input& input, uint8_t method, arc::MemberEncoder* encoder,
                 archive::ByteOutput* out) {
  archive::MemorySource source(input.bytes.data(), input.bytes.size());
  arc::MemberPlan plan;
  // No method stops early: each must be written whatever its length.
  ASSERT_EQ(encoder->Plan(&source, UINT64_MAX, nullptr, &plan), archive::Status::kOk);
  plan.method = method;
  plan.packed_size = plan.size_of[method];
  arc::MemberHeader header{input.name, method,   static_cast<uint32_t>(plan.packed_size),
                           kStamp,     plan.crc, static_cast<uint32_t>(plan.original_size)};
  uint8_t bytes[arc::kHeaderSize];
  arc::EncodeHeader(header, bytes);
  out->Put(bytes, sizeof bytes);
  ASSERT_EQ(encoder->Write(&source, plan, out), archive::Status::kOk)
      << input.name << " in method " << int{method};
}

bool Every(const Input&) { return true; }

// The inputs `chosen` in `method`, in one archive on the board named for it.
std::string WriteInMethod(const ScratchBoard& board, uint8_t method, arc::MemberEncoder* encoder,
                          bool (*chosen)(const Input&) = Every) {
  StringOutput out;
  for (const Input& input : Inputs()) {
    if (chosen(input)) AddInMethod(input, method, encoder, &out);
  }
  out.Put(arc::kMark);
  out.Put(arc::kEnd);
  EXPECT_TRUE(out.Flush());
  std::string name = std::string("M") + std::to_string(method) + ".ARC";
  board.Write(name, out.bytes());
  return name;
}

std::vector<std::pair<std::string, std::string>> Expected(bool (*chosen)(const Input&) = Every) {
  std::vector<std::pair<std::string, std::string>> expected;
  for (const Input& input : Inputs()) {
    if (chosen(input)) expected.push_back({input.name, input.bytes});
  }
  return expected;
}

TEST(ArcWriterTest, EveryMethodOnEveryInputReadsBackInTheVerifiers) {
  ARC_NEED_TOOL("/usr/bin/nomarch");
  ARC_NEED_TOOL("/usr/bin/arc");
  ScratchBoard board;
  // Nothing kept from the first pass: every method is written by the second.
  arc::MemberEncoder encoder(arc::MethodSet::kPak, 0, 0);
  for (uint8_t method :
       {arc::kStored, arc::kPacked, arc::kSqueezed, arc::kCrunched, arc::kSquashed}) {
    SCOPED_TRACE(arc::MethodName(method));
    arc_test::ExpectVerifiersRead(board, WriteInMethod(board, method, &encoder), Expected());
  }
}

TEST(ArcWriterTest, PaksOwnMethodsOnEveryInputReadBackInUnar) {
  ARC_NEED_TOOL("/usr/bin/unar");
  ARC_NEED_TOOL("/usr/bin/lsar");
  ScratchBoard board;
  struct Case {
    uint8_t method;
    size_t keep;  // distilled tokens kept from the first pass
  } cases[] = {
      {arc::kCrushed, 0},
      {arc::kDistilled, 0},
      // The tokens of the first pass written as they are.
      {arc::kDistilled, arc::MemberEncoder::kKeepTokens},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(arc::MethodName(c.method)) + " keeping " + std::to_string(c.keep));
    arc::MemberEncoder encoder(arc::MethodSet::kPak, 0, c.keep);
    std::string name = WriteInMethod(board, c.method, &encoder);
    std::map<std::string, int> methods = arc_test::ExpectUnarReads(board, name, Expected());
    EXPECT_EQ(methods.size(), Expected().size());
    for (const auto& [member, method] : methods) EXPECT_EQ(method, c.method) << member;
  }
}

// The writer's archive of the table: each member in its own method,
// written in one pass or two, its header filled in afterwards.
std::string WriteTable(const ScratchBoard& board, arc::MethodSet methods, const std::string& name,
                       std::map<std::string, int>* chosen) {
  StringOutput out;
  arc::ArcWriter writer(&out, methods);
  for (const Input& input : Inputs()) {
    archive::MemorySource source(input.bytes.data(), input.bytes.size());
    arc::MemberPlan plan;
    EXPECT_EQ(writer.Add(&source, input.bytes.size(), input.name, kStamp, &plan),
              archive::Status::kOk);
    (*chosen)[input.name] = plan.method;
  }
  writer.Finish();
  EXPECT_TRUE(out.Flush());
  board.Write(name, out.bytes());
  return name;
}

TEST(ArcWriterTest, TheWritersArchiveOfTheTableReadsBack) {
  ARC_NEED_TOOL("/usr/bin/nomarch");
  ARC_NEED_TOOL("/usr/bin/arc");
  ARC_NEED_TOOL("/usr/bin/unar");
  ARC_NEED_TOOL("/usr/bin/lsar");
  ScratchBoard board;
  // The ARC form: only the methods every ARC reader takes.
  std::map<std::string, int> chosen;
  std::string name = WriteTable(board, arc::MethodSet::kEveryArcReader, "ALL.ARC", &chosen);
  std::set<int> methods;
  for (const auto& [member, method] : chosen) methods.insert(method);
  EXPECT_GE(methods.size(), 2u) << "the table should make several methods win";
  for (int method : methods) {
    EXPECT_TRUE(method == 2 || method == 3 || method == 4 || method == 8) << method;
  }
  arc_test::ExpectVerifiersRead(board, name, Expected());
  EXPECT_EQ(arc_test::LsarMethods(board, name), chosen);

  // PAK's form: its own methods win where they are smaller; unar reads it,
  // and lsar names the methods the writer chose.
  chosen.clear();
  name = WriteTable(board, arc::MethodSet::kPak, "ALL.PAK", &chosen);
  EXPECT_EQ(chosen["TEXT.TXT"], arc::kDistilled);
  // Its last part, every byte value in a slowly shifting cycle, makes long
  // strings for the LZW, which the dictionary never reset keeps.
  EXPECT_EQ(chosen["LARGE.BIN"], arc::kCrushed);
  EXPECT_EQ(arc_test::ExpectUnarReads(board, name, Expected()), chosen);
  EXPECT_EQ(arc_test::LsarMethods(board, name), chosen);
}

// A file that is other bytes when read the second time.
class ChangingSource : public archive::MemorySource {
 public:
  // The string is shared, not copied, so that a change made in Rewind() reaches the bytes the base
  // class was pointed at. It has to outlive the source.
  ChangingSource(std::string* bytes) : MemorySource(bytes->data(), bytes->size()), bytes_(bytes) {}
  // Flipping the lowest bit of the first byte changes the content but not the length, so the
  // change cannot be noticed from the size alone. The string must not be empty.
  bool Rewind() override {
    (*bytes_)[0] ^= 1;
    return MemorySource::Rewind();
  }

 private:
  std::string* bytes_;
};

TEST(ArcWriterTest, AFileThatChangesBetweenThePassesFails) {
  std::string random = Inputs()[3].bytes;  // stored wins: written by a second pass
  ChangingSource source(&random);
  StringOutput out;
  arc::ArcWriter writer(&out);
  arc::MemberPlan plan;
  EXPECT_EQ(writer.Add(&source, random.size(), "RANDOM.DAT", kStamp, &plan),
            archive::Status::kChanged);
}

TEST(ArcWriterTest, TheSmallestMethodWins) {
  arc::MemberEncoder encoder;
  std::map<std::string, uint8_t> chosen;
  for (const Input& input : Inputs()) {
    archive::MemorySource source(input.bytes.data(), input.bytes.size());
    arc::MemberPlan plan;
    ASSERT_EQ(encoder.Plan(&source, input.bytes.size(), nullptr, &plan), archive::Status::kOk);
    for (uint8_t m : {arc::kStored, arc::kPacked, arc::kSqueezed, arc::kCrunched, arc::kSquashed,
                      arc::kCrushed, arc::kDistilled}) {
      EXPECT_LE(plan.packed_size, plan.size_of[m]) << input.name;
    }
    EXPECT_EQ(plan.size_of[arc::kStored], input.bytes.size());
    EXPECT_EQ(plan.crc, archive::Crc16Of(reinterpret_cast<const uint8_t*>(input.bytes.data()),
                                         input.bytes.size()));
    chosen[input.name] = plan.method;
  }
  EXPECT_EQ(chosen["EMPTY.DAT"], arc::kStored);
  EXPECT_EQ(chosen["ONE.DAT"], arc::kStored);
  EXPECT_EQ(chosen["RANDOM.DAT"], arc::kStored);
  EXPECT_NE(chosen["TEXT.TXT"], arc::kStored);

  // For every ARC reader, 9, 10 and 11 are never chosen, even where one
  // of them would be smaller.
  arc::MemberEncoder arc_form(arc::MethodSet::kEveryArcReader);
  for (const Input& input : Inputs()) {
    archive::MemorySource source(input.bytes.data(), input.bytes.size());
    arc::MemberPlan plan;
    ASSERT_EQ(arc_form.Plan(&source, input.bytes.size(), nullptr, &plan), archive::Status::kOk);
    EXPECT_TRUE(plan.method == arc::kStored || plan.method == arc::kPacked ||
                plan.method == arc::kSqueezed || plan.method == arc::kCrunched)
        << input.name << ": " << int{plan.method};
  }
}

TEST(ArcWriterTest, TheTableIsResetWhenTheDataChanges) {
  const Input& text = Inputs()[4];
  archive::CountingOutput out;
  arc::LzwEncoder<arc::kCrunchBits> lzw;
  lzw.Start(&out);
  lzw.Put(reinterpret_cast<const uint8_t*>(text.bytes.data()), text.bytes.size());
  lzw.Finish();
  // The text changes its vocabulary halfway, at 300000 bytes, so strings learnt from the first
  // letters stop matching. At least one reset must follow, and the output must still be smaller
  // than the input.
  EXPECT_GT(lzw.resets(), 0u);
  EXPECT_LT(out.count(), text.bytes.size());
}

TEST(ArcWriterTest, HeaderBytesFollowTheFormatNote) {
  StringOutput out;
  arc::ArcWriter writer(&out);
  std::string data = "hello, hello, hello, hello";
  archive::MemorySource source(data.data(), data.size());
  arc::MemberPlan plan;
  ASSERT_EQ(writer.Add(&source, data.size(), "LONGFI~1.TXT", kStamp, &plan), archive::Status::kOk);
  writer.Finish();
  ASSERT_TRUE(out.Flush());
  const std::string& a = out.bytes();
  ASSERT_EQ(a.size(), arc::kHeaderSize + plan.packed_size + 2);
  const uint8_t* h = reinterpret_cast<const uint8_t*>(a.data());
  EXPECT_EQ(h[0], 0x1A);
  EXPECT_EQ(h[1], plan.method);
  EXPECT_EQ(std::string(a.data() + 2, 13), std::string("LONGFI~1.TXT\0", 13));
  EXPECT_EQ(archive::Load32(h + 15), plan.packed_size);
  EXPECT_EQ(archive::Load16(h + 19), kStamp.date);
  EXPECT_EQ(archive::Load16(h + 21), kStamp.time);
  EXPECT_EQ(archive::Load16(h + 23),
            archive::Crc16Of(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
  EXPECT_EQ(archive::Load32(h + 25), data.size());
  EXPECT_EQ(a.substr(a.size() - 2), std::string("\x1A\0", 2));
  // A short name is padded with zeros to its field.
  uint8_t header[arc::kHeaderSize];
  arc::EncodeHeader({"A", arc::kCrunched, 1, kStamp, 0, 1}, header);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 2, 13),
            std::string("A\0\0\0\0\0\0\0\0\0\0\0\0", 13));
  EXPECT_EQ(header[1], 8);
}

// A member of a real archive: its header as the DOS program wrote it.
struct RealMember {
  std::string name;
  uint8_t method;
  uint32_t packed_size;
  std::string header;
};

// Walks from header to header by the packed length, and stops at a byte other than 0x1A, at method
// 0 (the end mark) or when fewer than two bytes are left. With a packed length of 100 the next
// header is kHeaderSize + 100 bytes further on.
std::vector<RealMember> ReadHeaders(const std::string& archive) {
  std::vector<RealMember> members;
  size_t at = 0;
  while (at + 2 <= archive.size() && archive[at] == 0x1A && archive[at + 1] != 0) {
    const uint8_t* h = reinterpret_cast<const uint8_t*>(archive.data() + at);
    // Built from a C string, so the name ends at the first zero in its field.
    RealMember m{std::string(archive.data() + at + 2), h[1], archive::Load32(h + 15),
                 archive.substr(at, arc::kHeaderSize)};
    members.push_back(m);
    at += arc::kHeaderSize + m.packed_size;
  }
  return members;
}

TEST(ArcWriterTest, ARealDosArchiveIsTheReference) {
  ScratchBoard board;
  std::string legacy = quarlo_test::LegacyDir();
  QUARLO_NEED_FIXTURE(!legacy.empty(), "legacy archives (../shared/testdata/legacy)");
  ARC_NEED_TOOL("/usr/bin/nomarch");
  std::string real = quarlo_test::ReadHostFile(legacy + "/ARC521P.ARC");
  std::vector<RealMember> members = ReadHeaders(real);
  ASSERT_EQ(members.size(), 15u);
  board.MakeDir("x");
  ASSERT_EQ(
      arc_test::Tool(board, "/usr/bin/nomarch", {"-U", legacy + "/ARC521P.ARC"}, "x").exit_code, 0);

  uint64_t theirs = 0, ours = 0;
  for (const RealMember& m : members) {
    SCOPED_TRACE(m.name);
    std::string bytes = board.Read("x/" + m.name);
    const uint8_t* h = reinterpret_cast<const uint8_t*>(m.header.data());
    archive::DosStamp stamp{archive::Load16(h + 19), archive::Load16(h + 21)};
    StringOutput out;
    arc::ArcWriter writer(&out);
    archive::MemorySource source(bytes.data(), bytes.size());
    arc::MemberPlan plan;
    ASSERT_EQ(writer.Add(&source, bytes.size(), m.name, stamp, &plan), archive::Status::kOk);
    ASSERT_TRUE(out.Flush());
    // The same name, date, time, CRC and length where the DOS program put
    // them: only the method and the packed length may differ.
    std::string header = out.bytes().substr(0, arc::kHeaderSize);
    EXPECT_EQ(std::string(header.data() + 2), m.name);
    EXPECT_EQ(header.substr(19), m.header.substr(19));
    theirs += m.packed_size;
    ours += plan.packed_size;
    printf("%-10s ARC 5.21: %8u (method %d)  ours: %8llu (method %d)\n", m.name.c_str(),
           m.packed_size, m.method, static_cast<unsigned long long>(plan.packed_size), plan.method);
  }
  EXPECT_LT(ours, theirs) << "ARC 5.21 packed the same files smaller";
}

}  // namespace
