// Archives as other writers make them (Info-ZIP zip, 7-Zip): ZIP64
// records, more members than 16 bits count, the methods 7-Zip offers, and
// streams the libraries end in their own ways, listed, typed and tested.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runs.h"
#include "support/fixtures.h"
#include "support/scratch_board.h"
#include "test_packers.h"
#include "zip/zip_format.h"
#include "zip_builder.h"

namespace zip_test {
namespace {

using quarlo_test::RunOptions;
using quarlo_test::RunResult;

// Info-ZIP's deflate packs this in 432 bytes; zlib takes in the last of
// them while its output is full and still holds the end of the member.
TEST_F(ProgramsTest, HighRatioDeflateOfInfoZip) {
  QUARLO_NEED_FIXTURE(HaveTool("/usr/bin/zip"), "Info-ZIP zip (/usr/bin/zip)");
  board_.Write("SRC/LETTERS.TXT", std::string(262304, 'a'));
  Tool(board_, "/usr/bin/zip", {"-q", "-9", "-j", "LETTERS.ZIP", "SRC/LETTERS.TXT"});
  RunResult r = RunProgram(board_, "pkunzip", {"-t", "LETTERS"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out, "    Testing: LETTERS.TXT  OK\r\n");
}

// An LZMA member sizes liblzma's dictionary by what it declares. Under an
// address-space limit of 256 MB, one that declares a 4 GB dictionary and
// a 4 GB length still decodes (to the length it really has), and so does
// one that declares the dictionary only.
TEST_F(ProgramsTest, LzmaMembersCannotTakeTheMemoryTheyDeclare) {
  QUARLO_SKIP_IF_SANITIZED(
      "AddressSanitizer reserves terabytes of shadow memory, so no program "
      "starts under ulimit -v");
  std::string content(1 << 20, 'a');
  std::string packed = zip_test::ZipLzma(content, 1);
  packed.replace(5, 4, "\xff\xff\xff\xff");  // the dictionary size in the properties
  TestMember honest =
      TestMember::Packed("HONEST.DAT", zip::kLzma, zip::kFlagLzmaEndMarker, packed, content);
  TestMember boastful = honest;
  boastful.name = "BOASTFUL.DAT";
  boastful.uncompressed_size = 0xfffffffe;
  board_.Write("BIG.ZIP", zip_test::BuildZip({honest, boastful}));
  RunOptions options =
      Options({"-c", "ulimit -v 262144 && exec \"$0\" -t BIG", Program("pkunzip")}, "", "");
  RunResult r = board_.Run("/bin/sh", options);
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_EQ(r.out,
            "    Testing: HONEST.DAT  OK\r\n"
            "    Testing: BOASTFUL.DAT  -- length differs from the directory\r\n");
}

TEST_F(ProgramsTest, Zip64Archive) {
  MakeGamesZip({"-fz"});
  RunResult r = RunProgram(board_, "pkzip", {"-V", "C:\\FILES\\GAMES.ZIP"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  ExpectSameMembers(OurMembers(r.out), UnzipMembers(board_, "FILES/GAMES.ZIP"));
  RunResult typed = RunProgram(board_, "pkunzip", {"-c", "C:\\FILES\\GAMES", "README.TXT"});
  EXPECT_EQ(typed.exit_code, 0);
  EXPECT_EQ(typed.out, WithCrLf(SomeText(30)));
}

TEST_F(ProgramsTest, SeventyThousandMembers) {
  QUARLO_NEED_FIXTURE(HaveTool("/usr/bin/zip"), "Info-ZIP zip (/usr/bin/zip)");
  for (int i = 0; i < 70000; ++i) board_.Write("MANY/F" + std::to_string(i), "x");
  Tool(board_, "/usr/bin/zip", {"-q", "-0", "-r", "MANY.ZIP", "MANY"});
  RunResult r = RunProgram(board_, "pkzip", {"-V", "MANY"});
  EXPECT_EQ(r.exit_code, 0);
  std::vector<std::string> lines = SplitLines(r.out);
  // Heading (4 lines), a directory entry and 70,000 files, rule, totals.
  ASSERT_EQ(lines.size(), 4u + 70001u + 2u);
  EXPECT_NE(lines.back().find("70001 files"), std::string::npos) << lines.back();
  RunResult typed = RunProgram(board_, "pkunzip", {"-c", "MANY", "F69999"});
  EXPECT_EQ(typed.exit_code, 0);
  EXPECT_EQ(typed.out, "x");
}

TEST_F(ProgramsTest, SevenZipMethods) {
  QUARLO_NEED_FIXTURE(HaveTool("/usr/bin/7z"), "7z of p7zip-full (/usr/bin/7z)");
  std::string text = SomeText(400);
  board_.Write("SRC/BULLETIN.TXT", text);
  struct Case {
    const char* method;
    const char* shown;
  } cases[] = {{"BZip2", "BZip2"}, {"LZMA", "LZMA"}, {"Deflate64", "Deflat64"}};
  for (const Case& c : cases) {
    std::string zip = std::string(c.method) + ".ZIP";
    Tool(board_, "/usr/bin/7z",
         {"a", "-bd", "-tzip", std::string("-mm=") + c.method, zip, "SRC/BULLETIN.TXT"});
    RunResult listing = RunProgram(board_, "pkzip", {"-V", zip});
    EXPECT_EQ(listing.exit_code, 0) << c.method;
    auto members = OurMembers(listing.out);
    ASSERT_EQ(members.count("SRC/BULLETIN.TXT"), 1u) << listing.out;
    EXPECT_EQ(members["SRC/BULLETIN.TXT"][1], c.shown);
    RunResult typed = RunProgram(board_, "pkunzip", {"-C", zip});
    EXPECT_EQ(typed.exit_code, 0) << c.method;
    EXPECT_TRUE(typed.out == WithCrLf(text)) << c.method;
  }
}

// Info-ZIP's own archives that once failed: a last name that ends in the
// ZIP64 locator's bytes, and a split archive's last part, which lists but
// whose members lie in the parts before it.
TEST_F(ProgramsTest, InfoZipArchivesOfOddShapes) {
  QUARLO_NEED_FIXTURE(HaveTool("/usr/bin/zip"), "Info-ZIP zip (/usr/bin/zip)");
  const std::string lookalike = std::string("NOTE PK\x06\x07", 9) + "0123456789abcdef";
  board_.Write("SRC/" + lookalike, "bytes\n");
  std::string noise;
  for (uint32_t x = 1; noise.size() < 200000;) {
    x = x * 1103515245 + 12345;
    noise += static_cast<char>(x >> 23);
  }
  board_.Write("SRC/NOISE.BIN", noise);
  board_.Write("SRC/NOTE.TXT", "note\n");
  board_.MakeDir("FILES");
  Tool(board_, "/usr/bin/zip", {"-q", "-X", "-j", "FILES/LOOK.ZIP", "SRC/" + lookalike});
  Tool(board_, "/usr/bin/zip",
       {"-q", "-0", "-s", "64k", "-j", "FILES/SPLIT.ZIP", "SRC/NOISE.BIN", "SRC/NOTE.TXT"});
  ASSERT_TRUE(board_.Exists("FILES/SPLIT.z01"));

  RunResult r = RunProgram(board_, "pkunzip", {"-t", "C:\\FILES\\LOOK"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "    Testing: NOTE PK??0123456789abcdef  OK\r\n");

  const std::string split =
      "C:\\FILES\\SPLIT.ZIP: the last part of a split archive; its other "
      "parts are needed\r\n";
  for (const char* option : {"-t", "-c", "-o"}) {
    r = RunProgram(board_, "pkunzip", {option, "C:\\FILES\\SPLIT"}, "WORK");
    EXPECT_EQ(r.out, "PKUNZIP: " + split) << option;
    EXPECT_EQ(r.exit_code, 2) << option;
  }
  EXPECT_TRUE(board_.List("WORK").empty());
  r = RunProgram(board_, "pkzip", {"-V", "C:\\FILES\\SPLIT"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(OurMembers(r.out).size(), 2u) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - split.size() - 9), "\r\nPKZIP: " + split);
}

// A name may be 65,535 bytes long; the caller sees a few hundred of them.
TEST_F(ProgramsTest, LongNamesAreShownCut) {
  TestMember secret = TestMember::Stored(std::string(32768, 'S'), "xxxxxxxxxxxx");
  secret.flags |= zip::kFlagEncrypted;
  board_.Write("FILES/LONG.ZIP", zip_test::BuildZip({secret}));
  const std::string shown = std::string(255, 'S') + "...";
  RunResult r = RunProgram(board_, "pkunzip", {"-c", "C:\\FILES\\LONG"});
  EXPECT_EQ(r.out, "PKUNZIP: " + shown + ": encrypted, skipped\r\n");
  r = RunProgram(board_, "pkzip", {"-V", "C:\\FILES\\LONG"});
  EXPECT_NE(r.out.find("  " + shown + "*\r\n"), std::string::npos) << r.out.size();
  EXPECT_LT(r.out.size(), 1000u);
}

}  // namespace
}  // namespace zip_test
