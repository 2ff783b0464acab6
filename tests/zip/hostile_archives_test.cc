// Archives crafted to do harm, through every program: paths and links
// that lead outside, sizes and directories that lie, members that overlap.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "program_runs.h"
#include "support/scratch_board.h"
#include "test_packers.h"
#include "zip/zip_format.h"
#include "zip_builder.h"

namespace zip_test {
namespace {

using quarlo_test::RunOptions;
using quarlo_test::RunResult;

TEST_F(ProgramsTest, HostileArchivesWriteNothingOutsideTheCurrentDirectory) {
  board_.MakeDir("OUTSIDE");
  board_.Write("OUTSIDE/KEEP.TXT", "precious\n");
  const std::string outside = board_.Path("OUTSIDE");
  TestMember huge = TestMember::Stored("HUGE.DAT", "tiny");
  huge.zip64 = true;
  huge.uncompressed_size = uint64_t{1} << 42;
  std::vector<TestMember> members = {
      TestMember::Stored("../UP.TXT", "up\n"),
      TestMember::Stored("../../UP2.TXT", "up2\n"),
      TestMember::Stored(outside + "/ABS.TXT", "absolute\n"),
      TestMember::Stored("..\\BACK.TXT", "back\n"),
      TestMember::Symlink("LINK", outside),
      TestMember::Stored("LINK/THROUGH.TXT", "through\n"),
      TestMember::Symlink("LINK2", outside + "/KEEP.TXT"),
      TestMember::Stored("LINK2", "written through a link?\n"),
      TestMember::Stored("PLANTED", "replaces the link\n"),
      TestMember::Stored("..", "dots\n"),
      TestMember::Stored("SUB/.", "dot\n"),
      huge,
  };
  board_.Write("FILES/EVIL.ZIP", zip_test::BuildZip(members));
  board_.MakeDir("WORK");
  ASSERT_EQ(symlink((outside + "/KEEP.TXT").c_str(), board_.Path("WORK/PLANTED").c_str()), 0);
  RunResult r = RunProgram(board_, "pkunzip", {"-o", "C:\\FILES\\EVIL"}, "WORK");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(board_.List("OUTSIDE"), std::vector<std::string>{"KEEP.TXT"});
  EXPECT_EQ(board_.Read("OUTSIDE/KEEP.TXT"), "precious\n");
  EXPECT_FALSE(board_.Exists("UP.TXT"));
  EXPECT_FALSE(board_.Exists("BACK.TXT"));
  EXPECT_FALSE(board_.Exists("../UP2.TXT"));
  EXPECT_EQ(board_.List("WORK"),
            (std::vector<std::string>{"ABS.TXT", "BACK.TXT", "LINK2", "PLANTED", "THROUGH.TXT",
                                      "UP.TXT", "UP2.TXT"}));
  struct stat st;
  for (const std::string& name : board_.List("WORK")) {
    ASSERT_EQ(lstat(board_.Path("WORK/" + name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
  }
  EXPECT_EQ(board_.Read("WORK/PLANTED"), "replaces the link\n");
  EXPECT_EQ(board_.Read("WORK/LINK2"), "written through a link?\n");
  EXPECT_NE(r.out.find("PKUNZIP: LINK: a link, skipped\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PKUNZIP: ..: no usable file name, skipped\r\n"), std::string::npos);
  EXPECT_NE(r.out.find(" Extracting: HUGE.DAT  -- "), std::string::npos);
}

// What an uploader's archive claims is no measure of the work: a member
// that inflates a thousand times past its declared size, a directory that
// claims four billion members, one that points at the end record itself.
// Each program ends at once, with its peak memory far below any claim, and
// writes no more of a member than the member declares.
TEST_F(ProgramsTest, ArchivesThatLieAboutTheirSizeOrTheirDirectory) {
  const std::string megabyte(1 << 20, 'x');
  TestMember swollen = TestMember::Packed("SWOLLEN.DAT", zip::kDeflated, 0,
                                          zip_test::RawDeflate(megabyte), megabyte);
  swollen.uncompressed_size = 1000;
  const std::string small = zip_test::BuildZip({swollen});

  zip_test::ArchiveOptions zip64;
  zip64.zip64_end = true;
  std::string billions = zip_test::BuildZip({TestMember::Stored("ONE.TXT", "one\n")}, zip64);
  const size_t record = billions.find(std::string("PK\x06\x06", 4));
  ASSERT_NE(record, std::string::npos);
  for (size_t field : {record + 24, record + 32}) {  // members on this disk, and in all
    uint64_t claimed = 4000000000u;
    for (int i = 0; i < 8; ++i) billions[field + i] = static_cast<char>(claimed >> (8 * i));
  }

  std::string itself = zip_test::BuildZip({TestMember::Stored("ONE.TXT", "one\n")});
  const size_t end = itself.rfind(std::string("PK\x05\x06", 4));
  ASSERT_NE(end, std::string::npos);
  for (int i = 0; i < 4; ++i) {
    itself[end + 12 + i] = static_cast<char>(22 >> (8 * i));   // the directory's size
    itself[end + 16 + i] = static_cast<char>(end >> (8 * i));  // and its offset: the end record
  }

  const struct {
    const char* what;
    std::string zip;
  } cases[] = {{"a member 1000 times its declared size", small},
               {"four billion members claimed", billions},
               {"a directory that is its own end record", itself}};
  for (const auto& c : cases) {
    board_.Write("FILES/EVIL.ZIP", c.zip);
    for (std::vector<std::string> args : {std::vector<std::string>{"pkzip", "-V"},
                                          {"pkunzip", "-t"},
                                          {"pkunzip", "-c"},
                                          {"pkunzip", "-o"}}) {
      const std::string trace = std::string(c.what) + ", " + args[0] + " " + args[1];
      const std::string work = "WORK" + args[1];
      board_.MakeDir(work);
      RunOptions options = Options({"-f", "%M", "-o", board_.Path("rss"), Program(args[0].c_str()),
                                    args[1], "C:\\FILES\\EVIL"},
                                   work, "");
      options.timeout_seconds = 60;
      RunResult r = board_.Run("/usr/bin/time", options);
      EXPECT_FALSE(r.timed_out) << trace;
      EXPECT_EQ(r.term_signal, 0) << trace;
      // time(1) puts "Command exited with non-zero status" before the figure.
      std::string rss = board_.Read("rss");
      rss = rss.substr(rss.find_last_of('\n', rss.size() - 2) + 1);
      EXPECT_GT(std::stol("0" + rss), 0) << trace;
      EXPECT_LT(std::stol("0" + rss), 200 * 1024) << trace << ": peak KB";
      // No more of a member than it declares reaches the caller or the disk.
      EXPECT_LT(r.out.size(), 1000u + 4096u) << trace;
      for (const std::string& name : board_.List(work)) {
        EXPECT_LE(board_.Read(work + "/" + name).size(), 1000u) << trace << ": " << name;
      }
    }
  }
}

// A directory may point many records at one member, or one member's
// record into another member's data, so that a small archive unpacks to
// many times its size: nothing of such an archive is decoded.
TEST_F(ProgramsTest, ArchivesWhoseMembersOverlapAreRefused) {
  const std::string megabyte(1 << 20, 'x');
  TestMember big =
      TestMember::Packed("BIG.DAT", zip::kDeflated, 0, zip_test::RawDeflate(megabyte), megabyte);
  std::vector<TestMember> repeated = {big};
  for (int i = 1; i < 200; ++i) {
    TestMember again = big;
    again.name = "BIG" + std::to_string(i) + ".DAT";
    again.local_header_at = 0;
    repeated.push_back(again);
  }
  // B's local header and data, stored as A's data, and listed as B too.
  TestMember inner = TestMember::Stored("B.TXT", "inner member\n");
  std::string inner_bytes = zip_test::BuildZip({inner});
  TestMember outer = TestMember::Stored(
      "A.DAT", inner_bytes.substr(0, 30 + inner.name.size() + inner.data.size()));
  inner.local_header_at = 30 + static_cast<int64_t>(outer.name.size());
  zip_test::ArchiveOptions reversed;
  reversed.directory_order = {1, 0};
  const struct {
    const char* what;
    std::vector<TestMember> members;
    zip_test::ArchiveOptions options;
    bool refused;
  } cases[] = {
      {"200 records on one member", repeated, {}, true},
      {"a member inside another", {outer, inner}, {}, true},
      {"members listed out of order",
       {TestMember::Stored("X.TXT", "x\n"), TestMember::Stored("Y.TXT", "y\n")},
       reversed,
       false},
  };
  for (const auto& c : cases) {
    board_.Write("FILES/EVIL.ZIP", zip_test::BuildZip(c.members, c.options));
    for (const char* option : {"-t", "-c", "-o"}) {
      std::string work = std::string("WORK") + option;
      RunResult r = RunProgram(board_, "pkunzip", {option, "C:\\FILES\\EVIL"}, work);
      if (c.refused) {
        EXPECT_EQ(r.out, "PKUNZIP: C:\\FILES\\EVIL.ZIP: members overlap one another, refused\r\n")
            << c.what << option;
        EXPECT_EQ(r.exit_code, 2) << c.what << option;
        EXPECT_TRUE(board_.List(work).empty()) << c.what << option;
      } else {
        EXPECT_EQ(r.exit_code, 0) << c.what << option << r.out;
      }
    }
  }
}

}  // namespace
}  // namespace zip_test
