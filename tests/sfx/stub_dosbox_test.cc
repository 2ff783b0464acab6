// The self-extracting programs run on DOS (DOSBox, headless): every method
// of the DOS-era PKZIPs extracts to the right bytes, damaged and unsupported
// members are named and the rest kept, names stay inside the current
// directory as unique 8.3 names, and the options do what they say.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "dosbox.h"
#include "sfx_test_util.h"
#include "support/fixtures.h"
#include "support/scratch_board.h"
#include "test_packers.h"
#include "zip/zip_archive.h"
#include "zip/zip_format.h"
#include "zip_builder.h"
#include "zip_test_util.h"

namespace {

using quarlo_test::RunResult;
using quarlo_test::ScratchBoard;
using sfx_test::DosRun;
using sfx_test::kTools;
using sfx_test::MakeProgram;
using sfx_test::RunInDosBox;
using zip_test::TestMember;

// A std::string, because two character arrays cannot be joined with + when the tests build paths.
const std::string kTool = kTools;

// The files of a board folder with their bytes.
std::map<std::string, std::string> Files(const ScratchBoard& board, const std::string& dir) {
  // A map compares names and contents at once, so one EXPECT_EQ against it finds a missing, an
  // extra and a changed file.
  std::map<std::string, std::string> files;
  for (const std::string& name : board.List(dir)) files[name] = board.Read(dir + "/" + name);
  return files;
}

// Makes GAMES.EXE of `zip` and runs it in DOSBox from C:\WORK.
DosRun MakeAndRun(const ScratchBoard& board, const std::string& zip,
                  const std::string& options = "", const std::string& input = "") {
  RunResult made = MakeProgram(board, "GAMES", zip);
  // The ASSERT macros return without a value, so a helper that returns a DosRun can only record
  // the failure and go on.
  EXPECT_EQ(made.exit_code, 0) << made.out;
  // Some tests have already made WORK to put a file in it, so this call has to leave an existing
  // folder and its files alone.
  board.MakeDir("WORK");
  std::string command = "D:\\GAMES.EXE";
  if (!options.empty()) command += " " + options;
  return RunInDosBox(board, "C:\\WORK", command, input);
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A macro and not a function: an ASSERT inside a function would leave only that function, and the
// test would run on. A missing ZIP2EXE fails the test, since it comes from the same build, while
// DOSBox is treated as a fixture from outside.
#define NEED_DOSBOX()                                                             \
  ASSERT_TRUE(sfx_test::HaveTool(sfx_test::Zip2Exe())) << "zip2exe is not built"; \
  QUARLO_NEED_FIXTURE(!sfx_test::DosBox().empty(), "DOSBox (dosbox)")

// Each archive of the DOS-era PKZIPs in a DOSBox of its own.
class StubInDosBoxLegacyTest : public ::testing::TestWithParam<const char*> {};

// Takes the member names from the archive's directory on the host, lets the program extract them
// in DOSBox, and compares each file with the member of the same name in the stored archive. The
// expected bytes therefore do not depend on a decoder for the method being tested.
TEST_P(StubInDosBoxLegacyTest, ExtractsToTheStoredBytes) {
  NEED_DOSBOX();
  const std::string legacy = zip_test::LegacyDir();
  QUARLO_NEED_FIXTURE(!legacy.empty(),
                      "legacy archives (not found at " << QUARLO_LEGACY_DIR << ")");
  // The plain bytes: PKZ204E0.ZIP holds every file stored.
  archive::HostArchiveFile stored_file;
  ASSERT_EQ(stored_file.Open(legacy + "/PKZ204E0.ZIP"), archive::Status::kOk);
  const std::string path = legacy + "/" + GetParam();
  std::vector<std::string> members;
  {
    archive::HostArchiveFile file;
    ASSERT_EQ(file.Open(path), archive::Status::kOk);
    zip::ZipArchive zip;
    ASSERT_EQ(zip.Open(&file), archive::Status::kOk);
    zip::DirectoryReader reader(zip);
    zip::Entry entry;
    while (reader.Next(&entry)) members.push_back(entry.name);
  }
  // The directory is in the order of packing. Sorted, the names can be compared with the folder's
  // listing as one vector, which also finds files that should not be there.
  std::sort(members.begin(), members.end());
  ScratchBoard board;
  DosRun run = MakeAndRun(board, zip_test::ReadFile(path));
  EXPECT_EQ(run.errorlevel, 0) << run.out << run.log;
  // The program writes "1 file extracted" for a single member, so the plural here holds for
  // archives of two members or more.
  EXPECT_TRUE(Contains(run.out, std::to_string(members.size()) + " files extracted\r\n"))
      << run.out;
  EXPECT_EQ(board.List("WORK"), members) << run.out;
  for (const std::string& member : members) {
    archive::Status status;
    std::string expected = zip_test::ReadMember(stored_file, member, &status);
    ASSERT_EQ(status, archive::Status::kOk) << member;
    // EXPECT_TRUE on the comparison, not EXPECT_EQ, so that a difference does not print two whole
    // binary files.
    EXPECT_TRUE(board.Read("WORK/" + member) == expected) << member << " differs";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLegacyArchive, StubInDosBoxLegacyTest,
                         ::testing::Values("PKZ80B1.ZIP", "PKZ80B2.ZIP", "PKZ80B3.ZIP",
                                           "PKZ80B4.ZIP", "PKZ90A3.ZIP", "PKZ110ES.ZIP",
                                           "PKZ110EI.ZIP", "PKZ110.ZIP", "IMPLODE.ZIP",
                                           "PKZ204EX.ZIP", "PKZ204E0.ZIP"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // gtest allows only letters, digits and underscores in a test's name,
                           // so the extension is cut off: PKZ80B1.ZIP becomes PKZ80B1.
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// Files Info-ZIP zip -9 packs, in this order (the order of the mapped names).
struct Source {
  const char* name;      // on the host and in the ZIP
  const char* dos_name;  // what the program writes
  std::string bytes;
};

// The list tries the name mapping as well as the data. LONGNA~1.TXT is a real name and comes
// first, so the two long names after it must move on to ~2 and ~3. Of archive.tar.gz only the last
// extension is kept, and readme fits 8.3 as soon as it is in upper case, so it gets no number.
std::vector<Source> InfoZipSources() {
  std::string binary;
  // 40 blocks of 256 bytes, each with all byte values once but in another order: block 0 starts 0,
  // 1, 2, 3 and block 1 starts 1, 0, 3, 2.
  for (int i = 0; i < 256 * 40; ++i) binary += static_cast<char>(i % 256 ^ (i / 256));
  std::string large;
  // A fixed seed gives the same bytes on each run, so a failure can be repeated. The arithmetic is
  // unsigned and wraps at 32 bits, which the generator relies on.
  uint32_t x = 12345;
  // Each 5,000 bytes are 4,000 of text and 1,000 of noise. 700,000 bytes fill Deflate's 32 KB
  // window more than 21 times and do not fit a 16-bit count, so a slip in either shows up here.
  // The sentence has 45 characters with its last space, hence the index i % 45.
  for (int i = 0; i < 700000; ++i) {
    x = x * 1103515245 + 12345;
    // Runs of text with noise, so that matches reach far back in the window.
    large += (i % 5000) < 4000 ? "The quick brown fox jumps over the lazy dog. "[i % 45]
                               : static_cast<char>(x >> 24);
  }
  std::string noise;
  for (int i = 0; i < 40000; ++i) {
    x = x * 1103515245 + 12345;
    noise += static_cast<char>(x >> 16);
  }
  return {
      {"EMPTY.DAT", "EMPTY.DAT", ""},
      {"LARGE.BIN", "LARGE.BIN", large},
      {"BINARY.BIN", "BINARY.BIN", binary},
      {"NOISE.RND", "NOISE.RND", noise},  // stored: it does not compress
      {"LONGNA~1.TXT", "LONGNA~1.TXT", "a real name that looks mapped"},
      {"longname_one.txt", "LONGNA~2.TXT", "one"},
      {"longname_two.txt", "LONGNA~3.TXT", "two"},
      {"archive.tar.gz", "ARCHIV~1.GZ", "not really gzip"},
      {"readme", "README", "a name without extension, lower case"},
  };
}

std::string InfoZipArchive(const ScratchBoard& board, const std::vector<Source>& sources,
                           std::vector<std::string> args = {"-q", "-9"}) {
  board.MakeDir("SRC");
  // zip takes the first argument that is not an option as the archive, so OUT.ZIP must come after
  // the flags and before the files. The files follow in the order of the sources, on which the ~
  // numbers of the mapped names depend.
  args.push_back("OUT.ZIP");
  for (const Source& s : sources) {
    board.Write(std::string("SRC/") + s.name, s.bytes);
    args.push_back(s.name);
  }
  RunResult r = sfx_test::RunTool(board, "/usr/bin/zip", args, "SRC");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return board.Read("SRC/OUT.ZIP");
}

TEST(StubInDosBoxTest, InfoZipMembersExtractToTheSameBytesUnderUniqueDosNames) {
  NEED_DOSBOX();
  QUARLO_NEED_FIXTURE(sfx_test::HaveTool("/usr/bin/zip"), "Info-ZIP zip (/usr/bin/zip)");
  std::vector<Source> sources = InfoZipSources();
  for (const std::vector<std::string>& flags :
       {std::vector<std::string>{"-q", "-9"}, std::vector<std::string>{"-q", "-9", "-fz"}}) {
    SCOPED_TRACE(flags.back() == "-fz" ? "with ZIP64 records (-fz)" : "plain");
    ScratchBoard board;
    // The sources and OUT.ZIP lie in SRC on the same board, apart from WORK, so they are not
    // counted among the extracted files.
    DosRun run = MakeAndRun(board, InfoZipArchive(board, sources, flags));
    EXPECT_EQ(run.errorlevel, 0) << run.out << run.log;
    std::map<std::string, std::string> expected;
    for (const Source& s : sources) expected[s.dos_name] = s.bytes;
    std::map<std::string, std::string> got = Files(board, "WORK");
    // The loop below looks up just the names it expects, so this count is what finds a file too
    // many.
    EXPECT_EQ(got.size(), expected.size()) << run.out;
    for (const auto& [name, bytes] : expected) {
      // count comes first because got[name] would insert an empty string for a missing file, and a
      // missing EMPTY.DAT would then pass as equal.
      EXPECT_TRUE(got.count(name) == 1 && got[name] == bytes) << name << " missing or different\n"
                                                              << run.out;
    }
    // The message tells how a member was packed: Extracting for a stored one, Inflating for a
    // deflated one. Three bytes and an empty file do not get smaller, so zip stores them;
    // LARGE.BIN does.
    EXPECT_TRUE(Contains(run.out, " Extracting: LONGNA~2.TXT (longname_one.txt)\r\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Inflating: LARGE.BIN\r\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, " Extracting: EMPTY.DAT\r\n")) << run.out;
  }

  // -t decodes and checks everything and writes nothing.
  ScratchBoard test_board;
  DosRun tested = MakeAndRun(test_board, InfoZipArchive(test_board, sources), "-t");
  EXPECT_EQ(tested.errorlevel, 0) << tested.out << tested.log;
  EXPECT_TRUE(Contains(tested.out, "    Testing: LARGE.BIN  OK\r\n")) << tested.out;
  EXPECT_TRUE(Contains(tested.out, std::to_string(sources.size()) + " files tested OK\r\n"))
      << tested.out;
  EXPECT_TRUE(test_board.List("WORK").empty());
}

// Deflate streams of zlib's besides Info-ZIP's: stored blocks (level 0,
// more than one block's 65,535 bytes) and a short text in a fixed block.
std::string StoredBlocksContent() {
  // 70,000 bytes need at least two stored blocks. 31 is odd, so each 256 bytes run through all
  // values, and the shifted part moves the sequence on by one for the next 256, so that
  // neighbouring stretches differ.
  std::string content;
  for (int i = 0; i < 70000; ++i) content += static_cast<char>(i * 31 + (i >> 8));
  return content;
}
const char kFixedText[] = "A short text: zlib codes it with the fixed Huffman codes.";

// Between good members: a stored member whose CRC is wrong, a deflated one
// whose data is no Deflate stream, and one of a method the stub does not
// decode.
std::string DamagedArchive() {
  TestMember bad_crc = TestMember::Stored("BADCRC.TXT", "these bytes do not match the CRC");
  // One flipped bit in the recorded CRC leaves the data whole: the member is decoded to its end,
  // and only the comparison of the CRCs can find it.
  bad_crc.crc ^= 1;
  // The low three bits of the first byte are all set, which in Deflate means a last block of the
  // reserved type 3, so the decoder has to give up at the block's header.
  TestMember bad_data =
      TestMember::Packed("BADDATA.TXT", zip::kDeflated, 0, "\x07\x01\x02\x03", "xxxx");
  TestMember bzip2 = TestMember::Packed("BZIP2.TXT", zip::kBzip2, 0, zip_test::Bzip2("abc"), "abc");
  // Good members stand before, between and after the bad ones, so each failure is followed by one
  // that must still come out right. Four good and three bad make the counts the test below
  // expects.
  return zip_test::BuildZip(
      {TestMember::Stored("GOOD1.TXT", "first"), bad_crc,
       TestMember::Packed("STORED.BLK", zip::kDeflated, 0,
                          zip_test::RawDeflate(StoredBlocksContent(), 0), StoredBlocksContent()),
       bad_data, bzip2,
       TestMember::Packed("FIXED.TXT", zip::kDeflated, 0, zip_test::RawDeflate(kFixedText),
                          kFixedText),
       TestMember::Stored("GOOD2.TXT", "last")});
}

// Joined by hand (ZIP2EXE would Deflate the BZip2 member again): runs
// GAMES.EXE of `zip` from C:\WORK.
DosRun JoinAndRun(const ScratchBoard& board, const std::string& zip,
                  const std::string& options = "") {
  sfx_test::JoinProgram(board, "GAMES", zip);
  board.MakeDir("WORK");
  return RunInDosBox(board, "C:\\WORK", "D:\\GAMES.EXE" + (options.empty() ? "" : " " + options));
}

TEST(StubInDosBoxTest, DamagedAndUnsupportedMembersAreNamedDeletedAndTheRestKept) {
  NEED_DOSBOX();
  ScratchBoard board;
  DosRun run = JoinAndRun(board, DamagedArchive());
  // The errorlevels these tests expect are 0 when all went well, also when the caller declined to
  // replace a file; 1 when a member failed or was skipped; 2 when the whole archive is refused;
  // and 3 for an unknown option.
  EXPECT_EQ(run.errorlevel, 1) << run.out << run.log;
  // The whole folder is compared, so a damaged member must leave no file behind, not even a part
  // of one, besides being named in the output.
  EXPECT_EQ(Files(board, "WORK"),
            (std::map<std::string, std::string>{{"FIXED.TXT", kFixedText},
                                                {"GOOD1.TXT", "first"},
                                                {"GOOD2.TXT", "last"},
                                                {"STORED.BLK", StoredBlocksContent()}}))
      << run.out;
  EXPECT_TRUE(Contains(run.out, " Extracting: BADCRC.TXT  -- CRC error\r\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "  Inflating: BADDATA.TXT  -- the compressed data is damaged\r\n"))
      << run.out;
  EXPECT_TRUE(
      Contains(run.out, "   Skipping: BZIP2.TXT  -- unsupported compression method (BZip2)\r\n"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "4 files extracted, 3 failed\r\n")) << run.out;

  ScratchBoard test_board;
  DosRun tested = JoinAndRun(test_board, DamagedArchive(), "-t");
  EXPECT_EQ(tested.errorlevel, 1) << tested.out << tested.log;
  EXPECT_TRUE(Contains(tested.out, "    Testing: BADCRC.TXT  -- CRC error\r\n")) << tested.out;
  EXPECT_TRUE(test_board.List("WORK").empty());
}

// A member of a legacy archive as it is stored: its compressed bytes, and
// its method, flags and directory values.
TestMember LegacyMember(const std::string& archive_path, const std::string& name) {
  archive::HostArchiveFile file;
  EXPECT_EQ(file.Open(archive_path), archive::Status::kOk);
  zip::ZipArchive zip;
  EXPECT_EQ(zip.Open(&file), archive::Status::kOk);
  zip::DirectoryReader reader(zip);
  zip::Entry entry;
  while (reader.Next(&entry)) {
    if (entry.name != name) continue;
    uint8_t header[zip::kLocalHeaderSize];
    EXPECT_EQ(archive::ReadExactly(file, entry.local_header_offset, header, sizeof header),
              archive::Status::kOk);
    // The data starts after the local header's own name and extra field, whose lengths are at
    // bytes 26 and 28, low byte first. They are read here and not taken from the directory,
    // because the two extra fields can differ in length. With an 8-byte name and no extra field
    // the data is 30 + 8 = 38 bytes after the header's start.
    uint64_t data = entry.local_header_offset + sizeof header + (header[26] | header[27] << 8) +
                    (header[28] | header[29] << 8);
    TestMember m;
    m.name = name;
    m.method = entry.method;
    // The flags have to come along: for an imploded member they tell the size of the window and
    // the number of trees, without which its data cannot be decoded.
    m.flags = entry.flags;
    m.data.resize(entry.compressed_size);
    EXPECT_EQ(
        archive::ReadExactly(file, data, reinterpret_cast<uint8_t*>(m.data.data()), m.data.size()),
        archive::Status::kOk);
    m.uncompressed_size = entry.uncompressed_size;
    m.crc = entry.crc;
    return m;
  }
  // Reached when no entry has the name. The member returned then has no data, and the caller's
  // check of the size ends the test.
  ADD_FAILURE() << name << " not in " << archive_path;
  return TestMember();
}

TEST(StubInDosBoxTest, DamagedDataOfEveryMethodIsCaughtAndTheStubCarriesOn) {
  NEED_DOSBOX();
  const std::string legacy = zip_test::LegacyDir();
  QUARLO_NEED_FIXTURE(!legacy.empty(),
                      "legacy archives (not found at " << QUARLO_LEGACY_DIR << ")");
  struct Source {
    const char* archive;
    const char* member;
  } sources[] = {
      {"PKZ204EX.ZIP", "TEST.GIF"},  // Deflated
      {"PKZ90A3.ZIP", "TEST.GIF"},   // Shrunk
      {"PKZ80B1.ZIP", "TEST.GIF"},   // Reduced 1
      {"PKZ80B4.ZIP", "TEST.GIF"},   // Reduced 4
      {"PKZ110EI.ZIP", "TEST.GIF"},  // Imploded, 4 KB, two trees
      {"IMPLODE.ZIP", "TEST.GIF"},   // Imploded, 8 KB, three trees
  };
  // Each member three ways: bytes changed early (the tables) and in the
  // middle, and cut to half its length.
  std::vector<TestMember> members;
  // Numbers the damaged members across all sources: six members three ways give BAD1.GIF to
  // BAD18.GIF, so the program must report 18 failed.
  int n = 0;
  for (const Source& source : sources) {
    TestMember m = LegacyMember(legacy + "/" + source.archive, source.member);
    // The early damage ends at byte 11 and the middle one starts at half the length, which is 50
    // or more here, so both lie inside the data and apart from each other.
    ASSERT_GT(m.data.size(), 100u);
    for (int way = 0; way < 3; ++way) {
      TestMember damaged = m;
      damaged.name = "BAD" + std::to_string(++n) + ".GIF";
      if (way == 0) {
        // XOR with a value other than 0 changes each byte whatever it was; writing a fixed value
        // could meet a byte that already has it.
        for (size_t i = 2; i < 12; ++i) damaged.data[i] = static_cast<char>(damaged.data[i] ^ 0x5A);
      } else if (way == 1) {
        for (size_t i = 0; i < 8; ++i)
          damaged.data[damaged.data.size() / 2 + i] ^= static_cast<char>(0xFF);
      } else {
        // The recorded CRC and uncompressed size stay those of the whole file, so the decoder has
        // to notice the end of its input and not go on into the next member.
        damaged.data.resize(damaged.data.size() / 2);
      }
      members.push_back(damaged);
    }
  }
  // Put last, so that it comes out only if the program got through all the damaged members without
  // hanging or losing its place.
  members.push_back(TestMember::Stored("GOOD.TXT", "still here"));
  ScratchBoard board;
  DosRun run = MakeAndRun(board, zip_test::BuildZip(members));
  EXPECT_EQ(run.errorlevel, 1) << run.out << run.log;
  EXPECT_EQ(Files(board, "WORK"), (std::map<std::string, std::string>{{"GOOD.TXT", "still here"}}))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "1 file extracted, " + std::to_string(n) + " failed\r\n"))
      << run.out;
}

TEST(StubInDosBoxTest, HostileNamesWriteNothingOutsideTheCurrentDirectory) {
  NEED_DOSBOX();
  // What counts is the part after the last slash, backslash or drive colon. A device's name gets a
  // ~ number with or without an extension, and a control character becomes _, which also brings a
  // number: BELL_~1.TXT. If the last part is "..", nothing usable is left and the member is
  // refused.
  struct Name {
    const char* stored;
    const char* written;  // "" when refused
  } names[] = {
      {"../UP.TXT", "UP.TXT"},
      {"..\\..\\UP2.TXT", "UP2.TXT"},
      {"/ROOT.TXT", "ROOT.TXT"},
      {"\\ROOT2.TXT", "ROOT2.TXT"},
      {"C:\\DRIVE.TXT", "DRIVE.TXT"},
      {"D:DRV2.TXT", "DRV2.TXT"},
      {"sub/dir/DEEP.TXT", "DEEP.TXT"},
      {"CON", "CON~1"},  // a device, not a file
      {"nul.txt", "NUL~1.TXT"},
      {"BELL\x07.TXT", "BELL_~1.TXT"},
      {"..", ""},
      {"x/../..", ""},
  };
  std::vector<TestMember> members;
  // Each content names the stored name it came from, so a file with the right name but another
  // member's data is found too.
  for (const Name& n : names)
    members.push_back(TestMember::Stored(n.stored, std::string("from ") + n.stored));
  ScratchBoard board;
  // MakeAndRun would make both folders as well, but they must exist before the root is listed, or
  // they would look like something the program wrote there.
  board.MakeDir("WORK");
  board.MakeDir(kTool);
  std::vector<std::string> root_before = board.List("");
  DosRun run = MakeAndRun(board, zip_test::BuildZip(members));
  EXPECT_EQ(run.errorlevel, 1) << run.out << run.log;  // the two refused names
  EXPECT_EQ(board.List(""), root_before);
  // Drive D is this folder, so DRV2.TXT would show up here if the drive in its name were obeyed.
  // The list is exact: it holds what making and running the program leaves and nothing else.
  EXPECT_EQ(board.List(kTool), (std::vector<std::string>{"DOSBOX.CON", "EL.TXT", "GAMES.EXE",
                                                         "GAMES.ZIP", "OUT.TXT", "RUN.BAT"}));
  std::map<std::string, std::string> expected;
  for (const Name& n : names) {
    if (n.written[0] != '\0') expected[n.written] = std::string("from ") + n.stored;
  }
  EXPECT_EQ(Files(board, "WORK"), expected) << run.out;
  EXPECT_TRUE(Contains(run.out, "  -- no usable file name, skipped\r\n")) << run.out;
}

TEST(StubInDosBoxTest, AMemberOfTheProgramsOwnNameNeverOverwritesIt) {
  NEED_DOSBOX();
  ScratchBoard board;
  RunResult made = MakeProgram(board, "GAMES",
                               zip_test::BuildZip({TestMember::Stored("GAMES.EXE", "a game"),
                                                   TestMember::Stored("GAMES.DOC", "its manual")}));
  ASSERT_EQ(made.exit_code, 0) << made.out;
  const std::string program = board.Read(kTool + "/GAMES.EXE");
  // Run from D:\, where the program itself lies, so that the member GAMES.EXE would land on it.
  // With -o no question is asked about existing files, which leaves the program's own check as the
  // one thing that can stop the write.
  DosRun run = RunInDosBox(board, "D:\\", "GAMES.EXE -o");
  EXPECT_EQ(run.errorlevel, 1) << run.out << run.log;
  EXPECT_TRUE(board.Read(kTool + "/GAMES.EXE") == program) << "the program was overwritten";
  EXPECT_EQ(board.Read(kTool + "/GAMES.DOC"), "its manual") << run.out;
  EXPECT_TRUE(Contains(run.out, "GAMES.EXE  -- the name of this program's own file, skipped"))
      << run.out;
}

TEST(StubInDosBoxTest, AnExistingFileIsReplacedOnlyWhenTheCallerSaysSo) {
  NEED_DOSBOX();
  struct Case {
    const char* options;
    const char* input;
    const char* after;
  } cases[] = {
      {"", "n\r\n", "old"},
      {"", "Y\r\n", "new"},
      {"-o", "", "new"},
      {"/O", "", "new"},
  };
  // The cases with an option pass no input, so the file must be replaced without an answer. -o and
  // /O show that either sign and either case of the letter will do.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " answering " + c.input);
    ScratchBoard board;
    board.MakeDir("WORK");
    board.Write("WORK/TEST.TXT", "old");
    DosRun run = MakeAndRun(board, zip_test::BuildZip({TestMember::Stored("TEST.TXT", "new")}),
                            c.options, c.input);
    EXPECT_EQ(run.errorlevel, 0) << run.out << run.log;
    EXPECT_EQ(board.Read("WORK/TEST.TXT"), c.after) << run.out;
  }
}

TEST(StubInDosBoxTest, UsageAndUnknownOptions) {
  NEED_DOSBOX();
  struct Case {
    const char* options;
    int errorlevel;
    const char* says;
  } cases[] = {
      {"-?", 0, "Usage: program [-o] [-t]\r\n"},
      {"-x", 3, "Unknown option -x\r\n"},
      {"extra", 3, "Unknown option extra\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ScratchBoard board;
    DosRun run =
        MakeAndRun(board, zip_test::BuildZip({TestMember::Stored("TEST.TXT", "new")}), c.options);
    EXPECT_EQ(run.errorlevel, c.errorlevel) << run.out << run.log;
    EXPECT_TRUE(Contains(run.out, c.says)) << run.out;
    // Help and a wrong argument both end the run before extraction, so TEST.TXT must be absent
    // even after -?, which reports errorlevel 0. A plain word such as "extra" is refused too and
    // does not pick members.
    EXPECT_TRUE(board.List("WORK").empty());
  }
}

TEST(StubInDosBoxTest, ADeviceNameIsAskedOfDosAndTheMembersAfterItAreKept) {
  NEED_DOSBOX();
  // EMMXXXX0 is the driver DOSBox installs for expanded memory; CONFIG$,
  // KEYBD$ and SCREEN$ are drivers of other DOSes, which DOSBox lacks, so
  // there they are files.
  ScratchBoard board;
  DosRun run = MakeAndRun(
      board,
      zip_test::BuildZip(
          {TestMember::Stored("EMMXXXX0", "not the driver"),
           TestMember::Stored("CONFIG$", "config"), TestMember::Stored("KEYBD$", "keyboard"),
           TestMember::Stored("SCREEN$", "screen"), TestMember::Stored("AFTER.TXT", "still here")}),
      "-o");
  EXPECT_EQ(run.errorlevel, 0) << run.out << run.log;
  EXPECT_EQ(Files(board, "WORK"),
            (std::map<std::string, std::string>{{"AFTER.TXT", "still here"},
                                                {"CONFIG$", "config"},
                                                {"EMMXXX~1", "not the driver"},
                                                {"KEYBD$", "keyboard"},
                                                {"SCREEN$", "screen"}}))
      << run.out;
  // EMMXXXX0 fills all eight places, so it is cut to six characters to make room for ~1, whereas a
  // short name like CON keeps all of its letters. The name in brackets is the one in the archive.
  EXPECT_TRUE(Contains(run.out, " Extracting: EMMXXX~1 (EMMXXXX0)\r\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "5 files extracted\r\n")) << run.out;
}

TEST(StubInDosBoxTest, NamesThatMeetInThisRunGetNamesOfTheirOwn) {
  NEED_DOSBOX();
  // Folders are dropped, and every character CP437 lacks becomes one _:
  // each pair would end up as one file. A file that was there before the
  // run is replaced as -o says.
  auto utf8 = [](const char* name, const char* content) {
    TestMember m = TestMember::Stored(name, content);
    // Without this flag a ZIP name counts as CP437, one character a byte. With it the four
    // two-byte characters before the digit are four characters, which gives four _ and not eight.
    m.flags |= zip::kFlagUtf8;
    return m;
  };
  ScratchBoard board;
  board.MakeDir("WORK");
  board.Write("WORK/README.TXT", "there before the run");
  // The digit in the two UTF-8 names is written \x31 because a plain 1 right after a hex escape
  // would be read as part of the escape.
  DosRun run =
      MakeAndRun(board,
                 zip_test::BuildZip({TestMember::Stored("one/README.TXT", "first"),
                                     TestMember::Stored("two/readme.txt", "second"),
                                     utf8("\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb\x31.txt", "file"),
                                     utf8("\xd1\x82\xd0\xb5\xd1\x81\xd1\x82\x31.txt", "test"),
                                     TestMember::Stored("three/README.TXT", "third")}),
                 "-o");
  EXPECT_EQ(run.errorlevel, 0) << run.out << run.log;
  // The first README.TXT replaces the file from before the run, but the later two must not replace
  // what this run wrote, so they get ~1 and ~2. The names with _ have numbers from the first one
  // on, since they had to be changed to fit; five members thus give five files.
  EXPECT_EQ(Files(board, "WORK"), (std::map<std::string, std::string>{{"README.TXT", "first"},
                                                                      {"README~1.TXT", "second"},
                                                                      {"README~2.TXT", "third"},
                                                                      {"____1~1.TXT", "file"},
                                                                      {"____1~2.TXT", "test"}}))
      << run.out;
  EXPECT_TRUE(Contains(run.out, " Extracting: README~1.TXT (readme.txt)\r\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "5 files extracted\r\n")) << run.out;
}

TEST(StubInDosBoxTest, ADamagedOrOverlappingArchiveIsRefusedBeforeAnythingIsWritten) {
  NEED_DOSBOX();
  // Made by joining the stub and the ZIP: ZIP2EXE makes no program of
  // them. In the second, a record points into the other member's data.
  TestMember inside = TestMember::Stored("INSIDE.TXT", "xxxx");
  // OUTER.TXT has a header of 30 bytes and a name of 9, so without an extra field its data starts
  // at byte 39, and 40 lies within its 100 bytes.
  inside.local_header_at = 40;
  zip_test::ArchiveOptions reversed;
  // Lists the second member first, so the order of the directory is not that of the file. Overlaps
  // must be found by the members' offsets; going by the order alone would either miss the overlap
  // here or refuse the sound archive at the end of this test.
  reversed.directory_order = {1, 0};
  struct Case {
    const char* what;
    std::string zip;
    const char* says;
  } cases[] = {
      {"many records on one local header", sfx_test::OneHeaderManyRecordsZip(),
       ": members overlap one another, refused\r\n"},
      {"a record into another member, listed first",
       zip_test::BuildZip({TestMember::Stored("OUTER.TXT", std::string(100, 'o')), inside},
                          reversed),
       ": members overlap one another, refused\r\n"},
      {"a directory of 0 bytes that declares members", sfx_test::ZeroByteDirectoryZip(),
       ": the central directory is damaged\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchBoard board;
    DosRun run = JoinAndRun(board, c.zip);
    EXPECT_EQ(run.errorlevel, 2) << run.out << run.log;
    EXPECT_TRUE(Contains(run.out, c.says)) << run.out;
    EXPECT_TRUE(board.List("WORK").empty()) << run.out;
  }

  // Listed out of their order in the file but apart: extracted.
  ScratchBoard board;
  DosRun run = JoinAndRun(board, zip_test::BuildZip({TestMember::Stored("A.TXT", "alpha"),
                                                     TestMember::Stored("B.TXT", "beta")},
                                                    reversed));
  EXPECT_EQ(run.errorlevel, 0) << run.out << run.log;
  EXPECT_EQ(Files(board, "WORK"),
            (std::map<std::string, std::string>{{"A.TXT", "alpha"}, {"B.TXT", "beta"}}));
}

// Members of the methods the stub lacks, which ZIP2EXE Deflates again,
// with their contents.
std::vector<std::pair<TestMember, std::string>> MembersOfOtherMethods() {
  std::string text;
  // 7 and 1000 have no common factor, so the numbers run through 0 to 999 in a mixed order before
  // they repeat. 3,000 lines are three such rounds, 53,670 bytes that pack well.
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i * 7 % 1000) + " of text\r\n";
  std::string noise;
  uint32_t x = 99;
  for (int i = 0; i < 20000; ++i) {
    x = x * 1103515245 + 12345;
    noise += static_cast<char>(x >> 24);
  }
  // 900 bytes are about 50 lines, before any number comes back, so no match covers a whole line
  // and none gets near the length of 258, where Deflate and Deflate64 part ways.
  const std::string short_text = text.substr(0, 900);
  TestMember described =
      TestMember::Packed("DESCRIB.BZ2", zip::kBzip2, 0, zip_test::Bzip2(text), text);
  described.descriptor = true;
  // FIRST.TXT and LAST.TXT are stored and need no new packing. LAST.TXT shows that a member is
  // still found after those before it have changed their size.
  return {
      {TestMember::Stored("FIRST.TXT", "stored before them"), "stored before them"},
      {TestMember::Packed("TEXT.BZ2", zip::kBzip2, 0, zip_test::Bzip2(text), text), text},
      {TestMember::Packed("TEXT.LZM", zip::kLzma, zip::kFlagLzmaEndMarker, zip_test::ZipLzma(text),
                          text),
       text},
      {TestMember::Packed("NOMARK.LZM", zip::kLzma, 0, zip_test::ZipLzmaWithoutMarker(noise),
                          noise),
       noise},
      // Deflate's codes below length 258 are Deflate64's too.
      {TestMember::Packed("TEXT.D64", zip::kDeflate64, 0, zip_test::RawDeflate(short_text),
                          short_text),
       short_text},
      {described, text},
      {TestMember::Packed("EMPTY.LZM", zip::kLzma, zip::kFlagLzmaEndMarker, zip_test::ZipLzma(""),
                          ""),
       ""},
      {TestMember::Stored("LAST.TXT", "stored after them"), "stored after them"},
  };
}

TEST(StubInDosBoxTest, MembersOfMethodsTheStubLacksExtractByteForByte) {
  NEED_DOSBOX();
  for (bool zip64 : {false, true}) {
    SCOPED_TRACE(zip64 ? "with ZIP64 records" : "plain");
    std::vector<TestMember> members;
    std::map<std::string, std::string> expected;
    // The call returns a new vector each round, which lives until the loop ends, so setting zip64
    // on its members does not carry over to the other round.
    for (auto& [member, content] : MembersOfOtherMethods()) {
      // The member with a data descriptor stays plain in both rounds, so the ZIP64 archive holds
      // records of both kinds.
      member.zip64 = zip64 && !member.descriptor;
      members.push_back(member);
      expected[member.name] = content;
    }
    zip_test::ArchiveOptions options;
    options.zip64_end = zip64;
    // Eleven bytes before the first local header, as in an archive that already was a program.
    // ZIP2EXE has to find the members behind them.
    options.prefix = "an old stub";
    ScratchBoard board;
    DosRun run = MakeAndRun(board, zip_test::BuildZip(members, options));
    EXPECT_EQ(run.errorlevel, 0) << run.out << run.log;
    EXPECT_EQ(Files(board, "WORK"), expected) << run.out;
    // Inflating for a member that went in as BZip2 shows that ZIP2EXE packed it again; the stub
    // itself skips that method, as the joined archive above shows.
    EXPECT_TRUE(Contains(run.out, "  Inflating: TEXT.BZ2\r\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, std::to_string(members.size()) + " files extracted\r\n"))
        << run.out;
  }
}

}  // namespace
