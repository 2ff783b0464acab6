// The menus as a caller's terminal shows them: the door's bytes through
// libvterm at 80x25 (terminal_screen.h says how they are mapped first, and
// why).
#include "terminal/terminal_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "e2e/door_e2e.h"

namespace quarlo_test {
namespace {

constexpr int kBlue = 4;
constexpr int kCyan = 6;
constexpr int kWhite = 7;

// The screen after the caller's keys, the door started for a caller of
// this graphics mode.
void ShowDoor(TerminalScreen& screen, int mode, const std::string& option,
              const std::string& keys) {
  DoorBoard board(mode, 10);
  RunResult r = board.Door({option}, keys);
  ASSERT_EQ(r.exit_code, 0);
  screen.Feed(r.out);
}

TEST(TerminalScreenTest, TheAnsiMenuIsABrightCyanBoxOnBlueAtTheTopLeft) {
  // Shown twice (an unknown choice redraws it): the second clear must home
  // the cursor too, or the frame would start on the bottom row.
  TerminalScreen screen;
  ShowDoor(screen, 2, "/q", "x\r\nq\r\n");
  // 62 columns by 16 rows, the corners where a BBS terminal puts them.
  EXPECT_EQ(screen.Cell(0, 0).ch, U'╔');
  EXPECT_EQ(screen.Cell(0, 61).ch, U'╗');
  EXPECT_EQ(screen.Cell(15, 0).ch, U'╚');
  EXPECT_EQ(screen.Cell(15, 61).ch, U'╝');
  EXPECT_EQ(screen.Cell(0, 62).ch, 0u);
  EXPECT_EQ(screen.Cell(16, 0).ch, U' ');
  for (int row = 1; row < 15; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(screen.Cell(row, 0).ch == U'║' || screen.Cell(row, 0).ch == U'╟');
    EXPECT_TRUE(screen.Cell(row, 61).ch == U'║' || screen.Cell(row, 61).ch == U'╢');
  }
  // The frame bright cyan (cyan and bold) on blue, everywhere.
  for (auto [row, col] : {std::pair{0, 0}, {0, 40}, {7, 0}, {15, 40}, {9, 61}, {8, 30}}) {
    SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
    ScreenCell cell = screen.Cell(row, col);
    EXPECT_EQ(cell.fg, kCyan);
    EXPECT_TRUE(cell.bold);
    EXPECT_EQ(cell.bg, kBlue);
  }
  // "Quarlo" in white in the top frame.
  const std::string top = screen.Row(0);
  const size_t at = top.find("Quarlo");
  ASSERT_NE(at, std::string::npos) << top;
  const int col = 27;  // after ╔ and 25 ═ and ╡, one column each
  for (int i = 0; i < 6; ++i) {
    ScreenCell cell = screen.Cell(0, col + i);
    EXPECT_EQ(cell.ch, static_cast<char32_t>("Quarlo"[i]));
    EXPECT_EQ(cell.fg, kWhite);
    EXPECT_EQ(cell.bg, kBlue);
  }
  // The menu letters bright, their brackets and words plain cyan.
  EXPECT_EQ(screen.Row(10).rfind("║ [D] Display file inside a ZIP│", 0), 0u) << screen.Row(10);
  for (auto [row, col, letter] : {std::tuple{10, 3, U'D'},
                                  {11, 3, U'F'},
                                  {12, 3, U'V'},
                                  {10, 41, U'E'},
                                  {11, 41, U'L'},
                                  {12, 41, U'P'},
                                  {13, 41, U'S'},
                                  {14, 22, U'Q'}}) {
    SCOPED_TRACE(std::string(1, static_cast<char>(letter)));
    EXPECT_EQ(screen.Cell(row, col).ch, letter);
    EXPECT_TRUE(screen.Cell(row, col).bold);
    EXPECT_EQ(screen.Cell(row, col).fg, kCyan);
    EXPECT_FALSE(screen.Cell(row, col - 1).bold) << "the bracket";
    EXPECT_FALSE(screen.Cell(row, col + 3).bold) << "the word";
  }
  // The prompt on row 17, in the default colours, the cursor after it.
  EXPECT_EQ(screen.Row(16), " Choice:");
  EXPECT_EQ(screen.Cell(16, 1).bg, -1);
  EXPECT_EQ(screen.cursor_row(), 16) << "a pipe gets no echo of the caller's keys";
}

TEST(TerminalScreenTest, TheBoxAndPlainMenusStandWhereTheirLinesSay) {
  TerminalScreen box;
  ShowDoor(box, 1, "/r", "q\r\n");
  // 58 columns by 18 rows from the top left, the prompt below.
  const int top = 0;
  const int bottom = 17;
  EXPECT_EQ(box.Cell(top, 0).ch, U'┌');
  EXPECT_EQ(box.Cell(top, 57).ch, U'┐');
  EXPECT_EQ(box.Cell(bottom, 0).ch, U'└');
  EXPECT_EQ(box.Cell(bottom, 57).ch, U'┘');
  EXPECT_EQ(box.Row(top + 1), "│                   ░▒▓ Quarlo ▓▒░                       │");
  EXPECT_EQ(box.Row(bottom + 1), " Choice:");

  TerminalScreen plain;
  ShowDoor(plain, 0, "/q", "q\r\n");
  EXPECT_EQ(plain.Row(1), "                  -= Quarlo =-");
  EXPECT_EQ(plain.Row(11), "(D)isplay a file inside a ZIP    (E) Self Extracting");
  EXPECT_EQ(plain.Row(16), "                (Q)uit back to BBS");
  EXPECT_EQ(plain.Row(18), " Choice:");
}

TEST(TerminalScreenTest, TheDotsOfALongSearchStayOnOneLine) {
  DoorBoard board(0, 10);
  std::string areas;
  for (int i = 1; i <= 40; ++i) areas += "C:\\AREA" + std::to_string(i) + " 0 Area\r\n";
  board.Write("VEDEZIDA.CTL", areas);
  RunResult r = board.Door({"/q"}, "v\r\nNONE\r\n\r\nq\r\n");
  // The screen as it stands when the search has ended, before the
  // not-found text and the next menu scroll it on.
  const size_t sorry = r.out.find("Sorry");
  ASSERT_NE(sorry, std::string::npos) << r.out;
  TerminalScreen screen;
  screen.Feed(r.out.substr(0, sorry));
  bool found = false;
  for (int row = 0; row < TerminalScreen::kRows; ++row) {
    if (screen.Row(row).rfind("          Now searching for the file", 0) == 0) {
      found = true;
      EXPECT_EQ(screen.Row(row), "          Now searching for the file" + std::string(40, '.'));
    }
  }
  EXPECT_TRUE(found) << r.out;
}

// An uploader's description that leaves a title open would make the
// caller's terminal swallow everything after the listing: the prompt and
// the whole menu. (The plain menu has no ESC of its own that would end the
// title on a terminal that takes ESC as the end of a string.)
TEST(TerminalScreenTest, TheMenuComesBackAfterAListingThatLeftATitleOpen) {
  // Continuous (TYPE) and paused (TYPE | MORE).
  for (const char* answer : {"y", "n"}) {
    SCOPED_TRACE(answer);
    DoorBoard board(0, 10);
    board.Write("VEDEZIDA.CTL", "C:\\FILES 0 Files\r\n");
    board.Write("FILES/FILES.BBS", "GAMES.ZIP  Games \x1b]0;owned by the uploader\r\n");
    RunResult r = board.Door({"/q"}, "f\r\n1\r\n" + std::string(answer) + "\r\n\r\nq\r\n");
    ASSERT_EQ(r.exit_code, 0);
    // The screen as the caller has it when the door asks for the choice
    // after the listing.
    TerminalScreen screen;
    screen.Feed(r.out);
    std::string shown;
    for (int row = 0; row < TerminalScreen::kRows; ++row) shown += screen.Row(row) + "\n";
    const int prompt = screen.cursor_row();
    EXPECT_EQ(screen.Row(prompt), " Choice:") << shown;
    EXPECT_EQ(screen.Row(prompt - 2), "                (Q)uit back to BBS") << shown;
    EXPECT_NE(shown.find("\nGames\n\nHit [Enter] to continue\n"), std::string::npos) << shown;
  }
}

}  // namespace
}  // namespace quarlo_test
