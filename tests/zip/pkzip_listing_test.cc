// PKZIP -V end to end: the listing of archives made by Info-ZIP zip at
// test time, read back against unzip -v.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runs.h"
#include "support/scratch_board.h"

namespace zip_test {
namespace {

using quarlo_test::RunResult;

TEST_F(ProgramsTest, ListingOfAnInfoZipArchive) {
  MakeGamesZip();
  RunResult r = RunProgram(board_, "pkzip", {"-V", "C:\\FILES\\GAMES"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  std::vector<std::string> lines = SplitLines(r.out);
  // The indexes below reach lines[8], so fewer than nine lines must stop the test here: heading 0
  // to 3, three members 4 to 6, rule 7, totals 8.
  ASSERT_GE(lines.size(), 9u) << r.out;
  EXPECT_EQ(lines[0], "Searching ZIP: C:\\FILES\\GAMES.ZIP");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], kHead);
  EXPECT_EQ(lines[3], kRule);
  EXPECT_EQ(lines[7], kTotalRule);
  std::vector<std::string> totals = Words(lines[8]);
  ASSERT_EQ(totals.size(), 5u);
  EXPECT_EQ(totals[3], "3");
  EXPECT_EQ(totals[4], "files");
  EXPECT_EQ(lines.size(), 9u) << "nothing after the totals without a comment";
  // WithCrLf adds a CR only before a bare LF, so a listing that comes back unchanged has no bare
  // LF.
  EXPECT_TRUE(r.out == WithCrLf(r.out)) << "every line ends in CR LF";
  ExpectSameMembers(OurMembers(r.out), UnzipMembers(board_, "FILES/GAMES.ZIP"));
  EXPECT_NE(r.out.find("Deflated"), std::string::npos);
  EXPECT_NE(r.out.find("Stored"), std::string::npos);
}

TEST_F(ProgramsTest, ListingShowsTheComment) {
  MakeGamesZip();
  // zip -z reads the archive comment from standard input. Its two lines end in bare LFs, which the
  // listing must show as CR LF.
  Tool(board_, "/usr/bin/zip", {"-q", "-z", "FILES/GAMES.ZIP"}, "",
       "Welcome to the Quarlo board\nCall again!\n");
  // A small -v, a relative path in mixed case and no extension must still find GAMES.ZIP.
  RunResult r = RunProgram(board_, "pkzip", {"-v", "FILES\\games"});
  EXPECT_EQ(r.exit_code, 0);
  size_t totals = r.out.find("3 files\r\n");
  ASSERT_NE(totals, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(totals), "3 files\r\n\r\nWelcome to the Quarlo board\r\nCall again!\r\n");
}

}  // namespace
}  // namespace zip_test
