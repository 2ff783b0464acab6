// LHARC end to end: the built program run through the interpreter on a
// scratch board, its archives read by lhasa, bsdtar and 7-Zip.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "lzh_test_util.h"
#include "lzh_tools.h"
#include "support/crlf_lines.h"
#include "support/fixtures.h"
#include "support/scratch_board.h"

namespace {

using quarlo_test::CrLfLines;
using quarlo_test::RunOptions;
using quarlo_test::RunResult;
using quarlo_test::ScratchBoard;

// The program as built, for the check in SetUp and for the one test that starts it without the
// interpreter.
std::string Lharc() { return quarlo_test::BuildDir() + "/libexec/lharc"; }

class LharcTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so a missing program shows as one clear
  // message. Archives go to FILES and the input lies in WORK, so an archive is never among the
  // files being packed and a listing of FILES shows any leftover.
  void SetUp() override {
    ASSERT_EQ(access(Lharc().c_str(), X_OK), 0) << "lharc not built";
    QUARLO_NEED_FIXTURE(lzh_test::HaveAllTools(), "lhasa, bsdtar and 7z (scripts/install-deps)");
    board_.MakeDir("FILES");
    board_.MakeDir("WORK");
  }

  // The interpreter runs `command` in WORK, as the door does.
  RunResult Command(const std::string& command) {
    RunOptions options;
    options.cwd = "WORK";
    // SetTime sets file times in UTC while a DOS stamp holds local time; with another zone here
    // the stamp checked below would be off by the zone's hours.
    options.env = {{"TZ", "UTC"}};
    options.timeout_seconds = 300;
    return board_.RunCommand(" /C " + command, options);
  }

  // Takes the date as people write it and turns it into the fields of struct tm, with years
  // counted from 1900 and months from 0: June 1994 becomes 94 and 5. The ASSERT at the end leaves
  // only this helper, so the calling test runs on after a failure.
  void SetTime(const std::string& rel, int year, int month, int day, int hour, int minute,
               int second) {
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Access time first, then modification time. timegm reads the fields as UTC whatever zone the
    // test itself runs in.
    struct timespec times[2] = {{timegm(&t), 0}, {timegm(&t), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, board_.Path(rel).c_str(), times, 0), 0);
  }

  // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. After a failed
  // read the list may be short, so callers check its size before they index it.
  std::vector<lzh_test::ReadMember> Members(const std::string& rel) {
    std::vector<lzh_test::ReadMember> members;
    std::string problem;
    EXPECT_TRUE(lzh_test::ReadArchive(board_.Read(rel), &members, &problem)) << problem;
    return members;
  }

  ScratchBoard board_;
};

TEST_F(LharcTest, PacksEveryPlainFileOfTheDirectoryAndNothingElse) {
  std::string text = lzh_test::Text(70000);
  std::string noise = lzh_test::RandomBytes(30000, 4);
  board_.Write("WORK/README.TXT", text);
  board_.Write("WORK/lower.txt", "a name in lower case\r\n");
  board_.Write("WORK/GAME.EXE", noise);
  board_.Write("WORK/EMPTY.DAT", "");
  board_.Write("WORK/SUB/INSIDE.TXT", "left out with its directory");
  // The link points at a plain file in the same directory, so it would be easy to pack by
  // following it; the count of four members shows that it is left out.
  ASSERT_EQ(symlink("README.TXT", board_.Path("WORK/LINK.TXT").c_str()), 0);
  SetTime("WORK/README.TXT", 1994, 6, 15, 13, 45, 32);

  RunResult r = Command("LHARC a /m C:\\FILES\\GAMES.LZH");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  std::vector<std::string> lines = CrLfLines(r.out);
  ASSERT_EQ(lines.size(), 6u) << r.out;  // the archive, four members, the total
  // The order tells which names were sorted: 'l' (0x6C) comes after 'R' (0x52), so lower.txt
  // follows README.TXT. Sorted by stored name, LOWER.TXT would come before it.
  EXPECT_NE(lines[1].find("EMPTY.DAT"), std::string::npos);
  EXPECT_NE(lines[1].find("-lh0-"), std::string::npos);
  EXPECT_NE(lines[2].find("GAME.EXE"), std::string::npos);
  EXPECT_NE(lines[2].find("-lh0-"), std::string::npos);
  EXPECT_NE(lines[3].find("README.TXT"), std::string::npos);  // in the byte order of host names
  EXPECT_NE(lines[3].find("-lh5-"), std::string::npos);
  EXPECT_NE(lines[4].find("LOWER.TXT"), std::string::npos);
  EXPECT_NE(lines[5].find("4 files"), std::string::npos);

  EXPECT_EQ(lzh_test::CheckWithTools(board_, "FILES/GAMES.LZH",
                                     {{"EMPTY.DAT", ""},
                                      {"GAME.EXE", noise},
                                      {"LOWER.TXT", "a name in lower case\r\n"},
                                      {"README.TXT", text}}),
            "");
  std::vector<lzh_test::ReadMember> members = Members("FILES/GAMES.LZH");
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[2].name, "README.TXT");
  EXPECT_EQ(members[2].level, 1);
  EXPECT_EQ(members[2].os, 'M');
  // 1994-06-15 13:45:32 as DOS keeps it: time in the low word, date in the high.
  uint32_t dos_time = (13 << 11) | (45 << 5) | (32 / 2);
  // The date is 14 << 9 | 6 << 5 | 15 = 0x1CCF and the time 0x6DB0, so the stamp is 0x1CCF6DB0.
  // DOS counts seconds in twos; 32 is even and survives exactly.
  uint32_t dos_date = ((1994 - 1980) << 9) | (6 << 5) | 15;
  EXPECT_EQ(members[2].stamp, dos_date << 16 | dos_time);
  EXPECT_EQ(board_.List("FILES"), std::vector<std::string>{"GAMES.LZH"})
      << "no temporary file left";
}

TEST_F(LharcTest, AnEarlierArchiveIsReplacedNotAddedTo) {
  board_.Write("WORK/STALE.TXT", "from the first conversion");
  ASSERT_EQ(Command("LHARC a /m C:\\FILES\\GAMES.LZH").exit_code, 0);
  // With STALE.TXT gone from WORK, it could be in the second archive only if the old members had
  // been kept.
  ASSERT_EQ(unlink(board_.Path("WORK/STALE.TXT").c_str()), 0);
  board_.Write("WORK/FRESH.TXT", "from the second");
  ASSERT_EQ(Command("lharc A /M C:\\FILES\\GAMES").exit_code, 0) << "case-blind; .LZH added";
  std::vector<lzh_test::ReadMember> members = Members("FILES/GAMES.LZH");
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].name, "FRESH.TXT");
}

// On DOS every member must come out as a file of its own: the names are
// the unique 8.3 names every writer of ours gives, never a long name that
// DOS would cut onto another member's or could not make at all.
TEST_F(LharcTest, MembersGetUnique83Names) {
  // The order matters: README.TXT comes before readme.txt in byte order, so it keeps the plain
  // name and the later one is numbered. Only the last dot of A.B.C.D stays, and html is cut to
  // three letters.
  const std::pair<const char*, const char*> files[] = {
      // host name, stored name, in the byte order of the host names
      {"A.B.C.D", "ABC.D"},
      {"CON", "CON~1"},
      {"README.TXT", "README.TXT"},
      {"longfilename1.txt", "LONGFI~1.TXT"},
      {"longfilename2.txt", "LONGFI~2.TXT"},
      {"page.html", "PAGE.HTM"},
      {"readme.txt", "README~1.TXT"},
  };
  std::vector<std::pair<std::string, std::string>> expected;
  std::string listed;
  for (const auto& [host, stored] : files) {
    std::string bytes = std::string("the file named ") + host + "\r\n";
    board_.Write(std::string("WORK/") + host, bytes);
    expected.emplace_back(stored, bytes);
    // bsdtar lists one name to a line in archive order, so this text checks the order of the
    // members as well as their names.
    listed += std::string(stored) + "\n";
  }
  RunResult r = Command("LHARC a /m C:\\FILES\\NAMES.LZH");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  std::string out;
  ASSERT_EQ(lzh_test::RunTool(board_, lzh_test::kBsdtar, {"-tf", board_.Path("FILES/NAMES.LZH")},
                              "", &out),
            0)
      << out;
  EXPECT_EQ(out, listed);
  EXPECT_EQ(lzh_test::CheckWithTools(board_, "FILES/NAMES.LZH", expected), "");
}

TEST_F(LharcTest, AFailedRunLeavesTheEarlierArchiveAndNoHalfArchive) {
  board_.Write("WORK/SMALL.TXT", "small");
  ASSERT_EQ(Command("LHARC a /m C:\\FILES\\GAMES.LZH").exit_code, 0);
  std::string earlier = board_.Read("FILES/GAMES.LZH");
  // Noise does not pack, so a megabyte of it is sure to pass the 64 KB limit below.
  board_.Write("WORK/BIG.BIN", lzh_test::RandomBytes(1 << 20, 11));
  // A disk that fills up: no file of more than 64 KB may be written.
  RunOptions options;
  options.cwd = "WORK";
  // The limit counts blocks of 512 bytes: 128 of them are 65536 bytes. Going over it would kill
  // the program with SIGXFSZ; the empty trap makes the signal ignored, which exec passes on, so
  // the write returns an error instead. The argument after the script becomes $0, and exec lets
  // the program's own exit code come back.
  options.args = {"-c", "trap '' XFSZ; ulimit -f 128; exec \"$0\" a /m 'C:\\FILES\\GAMES.LZH'",
                  Lharc()};
  options.timeout_seconds = 300;
  RunResult r = board_.Run("/bin/sh", options);
  EXPECT_EQ(r.exit_code, 2) << r.out;
  EXPECT_NE(r.out.find("LHARC: C:\\FILES\\GAMES.LZH: cannot be written"), std::string::npos)
      << r.out;
  EXPECT_EQ(board_.Read("FILES/GAMES.LZH"), earlier);
  EXPECT_EQ(board_.List("FILES"), std::vector<std::string>{"GAMES.LZH"});
}

// Exit code 3 goes with a command line that is refused and 2 with an archive that cannot be made.
// Both the code and the text are compared, and the text may stand anywhere in the output.
TEST_F(LharcTest, CommandLinesItCannotServe) {
  struct Case {
    std::string command;
    int exit_code;
    std::string says;
  };
  // Gives the program something to pack, so that no row can fail merely because the directory is
  // empty.
  board_.Write("WORK/A.TXT", "a");
  for (const Case& c : std::vector<Case>{
           {"LHARC", 3, "Usage: LHARC a [/m] archive"},
           {"LHARC x C:\\FILES\\A.LZH", 3, "LHARC: command x is not supported; only a (add) is"},
           {"LHARC a /q C:\\FILES\\A.LZH", 3, "LHARC: option /q is not supported"},
           {"LHARC a /m", 3, "LHARC: no archive named"},
           {"LHARC a /m C:\\FILES\\A.LZH A.TXT", 3, "LHARC: file names are not taken"},
           {"LHARC a /m C:\\NOWHERE\\A.LZH", 2, "LHARC: C:\\NOWHERE\\A.LZH: path not found"},
           // A control character of the name never reaches the caller's screen.
           {"LHARC a /m C:\\NOWHERE\\A\x1b[2J.LZH", 2,
            "LHARC: C:\\NOWHERE\\A?[2J.LZH: path not found"},
       }) {
    RunResult r = Command(c.command);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.command << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.command << "\n" << r.out;
  }
  // Checked once after all the rows: none of them may have left an archive or a temporary file.
  EXPECT_TRUE(board_.List("FILES").empty());
}

TEST_F(LharcTest, AnEmptyDirectoryGivesAnEmptyArchive) {
  // The old content is plain text and no archive at all, so the run has to replace it without
  // needing to read it.
  board_.Write("FILES/GAMES.LZH", "an archive from an earlier conversion");
  RunResult r = Command("LHARC a /m C:\\FILES\\GAMES.LZH");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // One zero byte is the end mark alone: a reader takes it as a header size of zero and stops.
  EXPECT_EQ(board_.Read("FILES/GAMES.LZH"), std::string(1, '\0'));
  std::string out;
  EXPECT_EQ(
      lzh_test::RunTool(board_, lzh_test::kLhasa, {"t", board_.Path("FILES/GAMES.LZH")}, "", &out),
      0)
      << out;
}

}  // namespace
