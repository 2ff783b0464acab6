// Menu choice F for QuickBBS: the list of open areas, the area question,
// and FILES.BBS typed through the command interpreter.
#include <gtest/gtest.h>

#include <string>

#include "e2e/door_e2e.h"

namespace quarlo_test {
namespace {

// Written once when F is chosen. A refused answer repeats the list and the question without these
// blank lines.
const std::string kFiveLines = "\r\n\r\n\r\n\r\n\r\n";
const std::string kQuestion = "Which file area to list: ";
const std::string kContinuous = "Do you want continuous (non-paused) output? ";
const std::string kHitEnter = "\r\nHit [Enter] to continue";

// A board for a QuickBBS caller of level 10 with areas of levels 0, 50
// and 10; the plain menu keeps the transcripts short.
class ListingBoard : public DoorBoard {
 public:
  ListingBoard() : DoorBoard(0, 10) {
    // Each line holds a path, the level needed and a name. One blank ends the level and any
    // further blank belongs to the name, so "10  Utilities" is listed with an extra space. The
    // directories below are in mixed case, and one path ends in a backslash, to show that neither
    // matters.
    Write("VEDEZIDA.CTL",
          "C:\\FILES\\GAMES 0 Games\r\nC:\\FILES\\SYSOP 50 Sysop\r\n"
          "C:\\FILES\\UTILS\\ 10  Utilities\r\n");
    Write("Files/Games/files.bbs", "GAMES.ZIP  Some games\r\n");
    Write("Files/Utils/FILES.BBS", "UTILS.ZIP  Some tools\n");
  }
  // The closing q answers the menu that follows the listing, so the answers must include the Enter
  // for the last pause.
  RunResult F(const std::string& answers) const {
    return Door({"/q"}, "f\r\n" + answers + "q\r\n");
  }
};

// Areas keep their place in the control file as their number: the closed second one leaves a gap
// and Utilities stays 3. A level equal to the caller's 10 is enough.
const std::string kList = "[  1]  Games\r\n[  3]   Utilities\r\n";

TEST(FileListingTest, ListsOpenAreasAndTypesTheChosenFilesBbs) {
  ListingBoard board;
  RunResult r = board.F("3\r\ny\r\n\r\n");
  // The file's bare LF comes out as CR LF.
  EXPECT_EQ(r.out, kPlainMenu + kFiveLines + kList + kQuestion + kContinuous +
                       "UTILS.ZIP  Some tools\r\n" + kHitEnter + kPlainMenu);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(FileListingTest, RefusedAnswersBringTheListBack) {
  struct Case {
    const char* name;
    std::string answers;
    // Counts the first list and one more for each refusal: 0, -1 and 4 are refused before 1 is
    // taken, which makes four. Empty lines do not repeat the list. A blank may end the number but
    // a letter may not, and 65537 wraps to 1 in 16 bits.
    int lists;
  } cases[] = {
      {"a closed area", "2\r\n1\r\n", 2},
      {"zero, negative, past the end", "0\r\n-1\r\n4\r\n1\r\n", 4},
      {"a word", "one\r\n1\r\n", 2},
      {"digits with more attached", "1x\r\n1\r\n", 2},
      {"an empty line is passed over", "\r\n\r\n1\r\n", 1},
      {"text after the number", "1 please\r\n", 1},
      {"65537 is 1", "65537\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListingBoard board;
    // The first empty line answers the question about continuous output and the second ends the
    // pause. The listing is one line, too short for MORE to stop in.
    RunResult r = board.F(c.answers + "\r\n\r\n");
    std::string lists;
    for (int i = 0; i < c.lists; ++i) lists += kList + kQuestion;
    EXPECT_EQ(r.out, kPlainMenu + kFiveLines + lists + kContinuous + "GAMES.ZIP  Some games\r\n" +
                         kHitEnter + kPlainMenu);
  }
}

TEST(FileListingTest, PausedOutputGoesThroughMore) {
  ListingBoard board;
  std::string long_list;
  // Thirty lines are more than one page: MORE stops after the 24th, and the remaining six follow
  // the Enter.
  for (int i = 1; i <= 30; ++i) long_list += "FILE" + std::to_string(i) + ".ZIP\r\n";
  board.Write("Files/Games/FILES.BBS", long_list);
  // "no" counts by its first letter; the Enter after the first page goes
  // to MORE, the last one to the door.
  RunResult r = board.F("1\r\nno\r\n\r\n\r\n");
  EXPECT_EQ(r.exit_code, 0);
  size_t first_page = r.out.find("FILE24.ZIP\r\n");
  size_t more = r.out.find("-- More --");
  size_t second_page = r.out.find("FILE25.ZIP\r\n");
  ASSERT_NE(more, std::string::npos);
  EXPECT_LT(first_page, more);
  EXPECT_LT(more, second_page);
  EXPECT_NE(r.out.find("FILE30.ZIP\r\n" + kHitEnter + kPlainMenu), std::string::npos);
}

TEST(FileListingTest, FourDigitAreaNumbers) {
  DoorBoard board(0, 10);
  std::string control;
  // 999 areas of level 99 stay hidden from the level 10 caller, so the only one listed is number
  // 1000. Numbers are padded to three places, and a fourth digit widens the bracket.
  for (int i = 1; i < 1000; ++i) control += "C:\\X 99 closed\r\n";
  control += "C:\\FILES 0 Last\r\n";
  board.Write("VEDEZIDA.CTL", control);
  board.Write("FILES/FILES.BBS", "x\r\n");
  RunResult r = board.Door({"/q"}, "f\r\n1000\r\ny\r\n\r\nq\r\n");
  EXPECT_EQ(r.out, kPlainMenu + kFiveLines + "[1000]  Last\r\n" + kQuestion + kContinuous +
                       "x\r\n" + kHitEnter + kPlainMenu);
}

TEST(FileListingTest, MissingFilesBbsEndsTheDoor) {
  ListingBoard board;
  // The directory C:\EMPTY is never made. The file is looked for before the question about
  // continuous output, which therefore does not appear, and the door ends without reading the q
  // that F() adds.
  board.Write("VEDEZIDA.CTL", "C:\\EMPTY 0 Nothing here\r\n");
  RunResult r = board.F("1\r\n");
  EXPECT_EQ(r.out, kPlainMenu + kFiveLines + "[  1]  Nothing here\r\n" + kQuestion +
                       "MISSING C:\\EMPTY\\FILES.BBS!! Please notify the sysop.\r\n");
  EXPECT_EQ(r.exit_code, 1);
}

// The notice waits for Enter, as the door's others do: the ANSI menu that
// follows clears the screen.
TEST(FileListingTest, NoOpenAreaAsksNothingAndWaitsForEnter) {
  ListingBoard board;
  // A level of -5 is below even the area of level 0, so all three areas are closed.
  board.Write("DORINFO1.DEF", DropFileWith("0", "-5"));
  RunResult r = board.F("\r\n");
  EXPECT_EQ(r.out, kPlainMenu + kFiveLines + "          No file areas are open to you.\r\n" +
                       "\r\nHit [Enter] to continue" + kPlainMenu);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(FileListingTest, MissingControlFileGivesTheRuntimeReport) {
  DoorBoard board(0, 10);
  // This board has no control file. The blank lines still come out, so they are written before the
  // file is opened.
  RunResult r = board.Door({"/q"}, "f\r\n");
  EXPECT_EQ(r.out, kPlainMenu + kFiveLines + "Runtime error 002 at 0008:0020.\r\n");
  EXPECT_EQ(r.exit_code, 2);
}

TEST(FileListingTest, EndOfInputAtTheQuestionEndsTheDoor) {
  ListingBoard board;
  // Door is called directly because F() would add a q. The refused 2 brings the list back, and the
  // input then ends at the second question, with no further menu and exit code 0.
  RunResult r = board.Door({"/q"}, "f\r\n2\r\n");
  EXPECT_EQ(r.out, kPlainMenu + kFiveLines + kList + kQuestion + kList + kQuestion);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(FileListingTest, WithoutQuickBbsFShowsTheMenuAgain) {
  ListingBoard board;
  // The areas are the same as in the other tests; only /r in place of /q makes f a letter without
  // a choice.
  RunResult r = board.Door({"/r"}, "f\r\nq\r\n");
  EXPECT_EQ(r.out, kPlainMenu + kPlainMenu);
}

}  // namespace
}  // namespace quarlo_test
