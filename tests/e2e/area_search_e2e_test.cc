// The archive name prompt and the search through the file areas, on a
// scratch board.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/door_e2e.h"

namespace quarlo_test {
namespace {

// The text ends without a line break because the search writes its dots straight after it and ends
// the line only when it is done.
const std::string kSearching = "          Now searching for the file";

// The screen opens with a line break of its own, on top of the one that ends the search line, so a
// blank line stands between them. The empty line after the pause belongs to the screen as well.
std::string NotFoundScreen(const std::string& name) {
  return "\r\n          Sorry,  the file " + name +
         ".ZIP was not found on the disk\r\n"
         "          If this is the correct name then please inform the sysop of the\r\n"
         "          problem.  If this was not the correct name then please feel\r\n"
         "          free to try again.\r\n"
         "\r\n"
         "Press [ENTER] \r\n\r\n";
}

// What the caller sees between the first menu and the next one when asking
// V for `name`; the text after the search line when the archive was found
// is left out, as that belongs to the action.
struct Search {
  // One dot for each area passed over, whether the file is not there or the caller's level is too
  // low. The area with the hit adds none, so a file in the third area gives two dots.
  std::string dots;
  bool found = false;
  std::string rest;  // the not-found screen, when not found
  int exit_code = -1;
};

// `shown` is the name the not-found screen gives, when it differs from the
// one typed.
Search SearchFor(const ScratchBoard& board, const std::string& name, const std::string& level,
                 std::optional<std::string> shown = std::nullopt) {
  board.Write("DORINFO1.DEF", DropFileWith("0", level));
  RunOptions options;
  options.args = {"/r"};
  // The first empty line answers the pause of the not-found screen. Only the output up to the
  // search result is compared, so later menus do not matter here.
  options.input = "v\r\n" + name + "\r\n\r\n\r\nq\r\n";
  RunResult r = board.RunDoor(options);
  Search s;
  s.exit_code = r.exit_code;
  std::string expected_start = kPlainMenu + kNamePrompt + "\r\n" + kSearching;
  EXPECT_EQ(r.out.substr(0, expected_start.size()), expected_start);
  size_t at = expected_start.size();
  while (at < r.out.size() && r.out[at] == '.') s.dots += r.out[at++];
  EXPECT_EQ(r.out.substr(at, 2), "\r\n");
  std::string after = r.out.substr(at + 2);
  std::string not_found = NotFoundScreen(shown.value_or(name));
  // This is a prefix test: found means that anything other than the not-found screen follows the
  // search line. The exit code is kept apart so that a test can also check how the run ended.
  s.found = after.rfind(not_found, 0) != 0;
  if (!s.found) s.rest = after.substr(0, not_found.size());
  return s;
}

// Each line holds a directory, the level a caller needs to reach it and, if wanted, a title. An
// empty string still makes a file, which the door treats differently from a missing one.
void MakeAreas(const ScratchBoard& board, const std::string& control_file) {
  board.Write("VEDEZIDA.CTL", control_file);
}

TEST(AreaSearchTest, DotsAndTheAccessRule) {
  struct Case {
    const char* name;
    std::string control_file;
    std::vector<std::string> zips;  // board paths holding GAMES.ZIP
    // The caller's level wraps to a signed 16-bit number: 65535 becomes -1, which is below an area
    // level of 0, and 70000 becomes 70000 - 65536 = 4464. An area's level does not wrap the same
    // way: 70000 there stays out of reach even for 32767.
    std::string level;
    std::string dots;
    bool found;
  } cases[] = {
      {"first area", "C:\\A 0\r\nC:\\B 0\r\n", {"A/GAMES.ZIP"}, "10", "", true},
      {"third area", "C:\\A 0\r\nC:\\B 0\r\nC:\\C 0\r\n", {"C/GAMES.ZIP"}, "10", "..", true},
      {"closed hit then open",
       "C:\\A 50\r\nC:\\B 0\r\n",
       {"A/GAMES.ZIP", "B/GAMES.ZIP"},
       "10",
       ".",
       true},
      {"only closed",
       "C:\\A 50\r\nC:\\B 0\r\nC:\\C 60\r\n",
       {"A/GAMES.ZIP", "C/GAMES.ZIP"},
       "10",
       "...",
       false},
      {"empty control file", "", {"A/GAMES.ZIP"}, "10", "", false},
      {"equal level reaches", "C:\\A 10\r\n", {"A/GAMES.ZIP"}, "10", "", true},
      {"one below does not", "C:\\A 10\r\n", {"A/GAMES.ZIP"}, "9", ".", false},
      {"65535 is -1", "C:\\A 0\r\n", {"A/GAMES.ZIP"}, "65535", ".", false},
      {"negative area level", "C:\\A -1\r\n", {"A/GAMES.ZIP"}, "65535", "", true},
      {"70000 is 4464", "C:\\A 4464\r\nC:\\B 4465\r\n", {"A/GAMES.ZIP"}, "70000", "", true},
      {"70000 is below 4465", "C:\\A 4465\r\n", {"A/GAMES.ZIP"}, "70000", ".", false},
      {"a level beyond 16 bits opens nothing",
       "C:\\A 70000\r\n",
       {"A/GAMES.ZIP"},
       "32767",
       ".",
       false},
      {"LF-only control file", "C:\\A 0\nC:\\B 0\n", {"B/GAMES.ZIP"}, "10", ".", true},
      {"empty lines are passed over",
       "\r\nC:\\A 0\r\n\r\nC:\\B 0\r\n",
       {"B/GAMES.ZIP"},
       "10",
       ".",
       true},
      {"area without drive is relative", "A 0\r\n", {"A/GAMES.ZIP"}, "10", "", true},
      {"missing directory is a miss",
       "C:\\NOPE\\X 0\r\nC:\\A 0\r\n",
       {"A/GAMES.ZIP"},
       "10",
       ".",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh board for each case, so that no ZIP from an earlier case can turn a miss into a hit.
    ScratchBoard board;
    MakeAreas(board, c.control_file);
    for (const std::string& zip : c.zips) board.Write(zip, "PK");
    Search s = SearchFor(board, "GAMES", c.level);
    EXPECT_EQ(s.dots, c.dots);
    EXPECT_EQ(s.found, c.found);
    EXPECT_EQ(s.exit_code, 0);
  }
}

TEST(AreaSearchTest, NamesAreMatchedCaseBlindAndShownAsTyped) {
  ScratchBoard board;
  // The control file, the directory on the host and the file name differ in case, so each part of
  // the path has to be matched without regard to it.
  MakeAreas(board, "C:\\FILES\\GAMES 0\r\n");
  board.Write("Files/Games/games.zip", "PK");
  EXPECT_TRUE(SearchFor(board, "GaMeS", "10").found);
  Search miss = SearchFor(board, "oTHer", "10");
  EXPECT_FALSE(miss.found);
  EXPECT_EQ(miss.rest, NotFoundScreen("oTHer"));
}

TEST(AreaSearchTest, ALeadingFullStopSearchesForDotZip) {
  ScratchBoard board;
  MakeAreas(board, "C:\\A 0\r\n");
  // The directory exists but is empty, so the dot comes from the missing file and not from a
  // missing directory.
  board.MakeDir("A");
  // What stands before the full stop is the name, here nothing, so the screen shows .ZIP alone and
  // not .zip.ZIP.
  Search s = SearchFor(board, ".zip", "10", /*shown=*/std::string());
  EXPECT_EQ(s.dots, ".");
  EXPECT_FALSE(s.found);
  EXPECT_EQ(s.rest, NotFoundScreen(""));
}

TEST(AreaSearchTest, ClimbingOutOfTheDriveStaysInside) {
  ScratchBoard outside;
  outside.Write("GAMES.ZIP", "PK");
  ScratchBoard board;
  // However many "..", the path stays below the board's root.
  std::string climb = "C:\\..\\..\\..\\..\\..\\..\\..\\..";
  // One line climbs from the drive's root, the other from the current directory. Both then append
  // the host path of the other board, so a climb that got out would find GAMES.ZIP there.
  MakeAreas(board, climb + outside.root() + " 0\r\n" + "..\\..\\..\\..\\..\\.." + outside.root() +
                       " 0\r\n");
  Search s = SearchFor(board, "GAMES", "10");
  EXPECT_EQ(s.dots, "..");
  EXPECT_FALSE(s.found);
}

TEST(AreaSearchTest, TheSearchAndTheListingReadOneControlFile) {
  // On DOS both spellings are one file; on this host they can be two.
  ScratchBoard board;
  MakeAreas(board, "C:\\A 0 Upper\r\nC:\\B 0 Second\r\n");
  board.Write("vedezida.ctl", "C:\\C 0 Lower\r\n");
  board.Write("C/GAMES.ZIP", "PK");
  // Two dots mean that both areas of the upper-case file were tried. Had the lower-case file been
  // read, its only area holds the ZIP and there would be no dot.
  EXPECT_EQ(SearchFor(board, "GAMES", "10").dots, "..");
  board.Write("DORINFO1.DEF", DropFileWith("0", "10"));
  RunOptions options;
  options.args = {"/q"};
  options.input = "f\r\n";
  EXPECT_EQ(board.RunDoor(options).out, kPlainMenu + "\r\n\r\n\r\n\r\n\r\n" +
                                            "[  1]  Upper\r\n[  2]  Second\r\n" +
                                            "Which file area to list: ");
}

// The control file is opened only when a search starts, so the menu and the name prompt still
// appear before the stop.
TEST(AreaSearchTest, MissingControlFileStopsWithExitCode1) {
  DoorBoard board(0);
  RunResult r = board.Door({"/r"}, "v\r\nGAMES\r\n");
  EXPECT_EQ(r.out, kPlainMenu + kNamePrompt + "\r\n" + kSearching +
                       "\r\nPlease Inform Sysop, VEDEZIDA.CTL missing\r\n"
                       "   ## Program Aborted - Exit Code 1 ##\r\n");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(AreaSearchTest, ALevelThatIsNoNumberStopsWith106) {
  DoorBoard board(0);
  // The level is read right after the directory, so Games stands where the number should be. The
  // error text follows the search line with no line break between them.
  MakeAreas(board, "C:\\A Games 10\r\n");
  RunResult r = board.Door({"/r"}, "v\r\nGAMES\r\n");
  EXPECT_EQ(r.exit_code, 106);
  EXPECT_EQ(r.out,
            kPlainMenu + kNamePrompt + "\r\n" + kSearching + "Runtime error 106 at 0005:0040.\r\n");
}

TEST(AreaSearchTest, NamePromptRefusesBadNames) {
  DoorBoard board(0);
  MakeAreas(board, "");
  // The empty line and the name with a space are refused. GAMES.ZIP.OLD is cut at its first full
  // stop and searched for as GAMES; the next empty line answers the pause.
  RunResult r = board.Door({"/r"}, "v\r\n\r\nGA ME\r\nGAMES.ZIP.OLD\r\n\r\nq\r\n");
  std::string refusal = kNamePrompt + "\r\nNot a valid filename\r\n";
  EXPECT_EQ(r.out, kPlainMenu + refusal + refusal + kNamePrompt + "\r\n" + kSearching + "\r\n" +
                       NotFoundScreen("GAMES") + kPlainMenu);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(AreaSearchTest, EndOfInputAtTheNamePromptEndsTheDoor) {
  DoorBoard board(0);
  MakeAreas(board, "");
  RunResult r = board.Door({"/r"}, "v\r\nGA ME\r\n");
  EXPECT_EQ(r.out, kPlainMenu + kNamePrompt + "\r\nNot a valid filename\r\n" + kNamePrompt);
  EXPECT_EQ(r.exit_code, 0);
  // A good name typed as the last thing still gets its search and pause.
  r = board.Door({"/r"}, "v\r\nGAMES");
  EXPECT_EQ(r.out, kPlainMenu + kNamePrompt + "\r\n" + kSearching + "\r\n" +
                       NotFoundScreen("GAMES") + kPlainMenu);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(AreaSearchTest, ManySearchesLeaveNoFileOpen) {
  DoorBoard board(0);
  MakeAreas(board, "C:\\A 0\r\nC:\\B 0\r\n");
  board.Write("B/GAMES.ZIP", "PK");
  std::string input;
  const int kSearches = 1100;  // beyond the usual limit of 1024 descriptors
  // Each round takes three lines: the menu choice, the name and the answer to the pause. One
  // descriptor left open per search would use up the limit within this single run.
  for (int i = 0; i < kSearches; ++i) input += "v\r\nNOPE\r\n\r\n";
  input += "q\r\n";
  RunOptions options;
  options.timeout_seconds = 120;
  RunResult r = board.Door({"/r"}, input, options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Count(r.out, "Sorry,  the file NOPE.ZIP"), kSearches);
}

TEST(AreaSearchTest, ControlFilesOfAnyBytesNeverCrashOrHang) {
  std::string junk;
  // The bytes come from a fixed formula, so a failure can be repeated. The largest product, 19999
  // * 7919, is about 158 million and fits an int.
  for (int i = 0; i < 20000; ++i) junk.push_back(static_cast<char>((i * 7919 + i / 13) % 256));
  std::vector<std::string> files = {junk, std::string(300000, 'x'), std::string(5000, '\0'),
                                    std::string(5000, '\\') + " 0\r\n",
                                    "C:\\A " + std::string(5000, '9') + "\r\n"};
  for (const std::string& bytes : files) {
    DoorBoard board(0);
    MakeAreas(board, bytes);
    RunResult r = board.Door({"/r"}, "v\r\nGAMES\r\n\r\nq\r\n");
    EXPECT_FALSE(r.timed_out);
    // Either the bytes are read as areas that hold no match, or a level fails to parse and stops
    // the door with 106. Any other code, such as that of a crash, fails the test.
    EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 106) << r.exit_code;
  }
}

}  // namespace
}  // namespace quarlo_test
