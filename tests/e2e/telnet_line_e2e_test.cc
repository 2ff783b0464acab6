// The door as a telnet server on a socket, a raw line left raw, and the
// keys of the caller's line: a UTF-8 caller's Backspace, a break at a
// paused display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/door_e2e.h"
#include "support/live_caller.h"

namespace quarlo_test {
namespace {

using namespace std::string_literals;

const std::string kIac = "\xFF", kWill = "\xFB", kDo = "\xFD", kDont = "\xFE";
const std::string kEcho = "\x01", kSga = "\x03", kTerminalType = "\x18";
const std::string kOffers = kIac + kWill + kEcho + kIac + kWill + kSga;
// A Unix telnet client's opening on port 23, answered by the door.
const std::string kClientOpens = kIac + kDo + kSga + kIac + kWill + kTerminalType;

// An area whose FILES.BBS holds a byte 255 (IAC to telnet, a no-break space
// in code page 437) on each line, listed through the real interpreter.
class ListingBoard : public DoorBoard {
 public:
  explicit ListingBoard(int lines = 3) : DoorBoard(0, 10) {
    Write("VEDEZIDA.CTL", "C:\\FILES 0 Files\r\n");
    std::string list;
    for (int i = 1; i <= lines; ++i)
      list += "FILE" + std::to_string(i) + ".ZIP" + kIac + "1990\r\n";
    Write("FILES/FILES.BBS", list);
  }
};

RunOptions WithEnv(const std::string& name, const std::string& value, const char* option = "/q") {
  RunOptions options;
  options.args = {option};
  if (!name.empty()) options.env = {{name, value}};
  return options;
}

TEST(TelnetLineTest, ACallerThatSpeaksTelnetGetsATelnetServer) {
  ListingBoard board;
  LiveCaller caller(board, LineKind::kSocket, WithEnv("", ""));
  caller.Type(kClientOpens);
  ASSERT_TRUE(caller.WaitFor(" Choice: ")) << caller.screen();
  // The offers, then the refusal of the terminal type; the client's own
  // request for SUPPRESS-GO-AHEAD is agreed by the offer.
  EXPECT_TRUE(caller.WaitFor(kIac + kDont + kTerminalType)) << caller.screen();
  EXPECT_EQ(Count(caller.screen(), kOffers), 1);
  caller.Type(kIac + kDo + kEcho + "f\r\0"s);
  ASSERT_TRUE(caller.WaitFor("f\r\n")) << caller.screen();
  ASSERT_TRUE(caller.WaitFor("Which file area to list: ")) << caller.screen();
  // A typed 255 is doubled by the client and echoed doubled; a Backspace
  // takes it off again.
  caller.Type("1" + kIac + kIac + "\x7f\r\0"s);
  ASSERT_TRUE(caller.WaitFor("1\xFF\xFF\b \b\r\n")) << caller.screen();
  caller.Type("y\r\0"s);
  // The interpreter's TYPE doubles the 255 of the listing too.
  ASSERT_TRUE(caller.WaitFor("Hit [Enter] to continue")) << caller.screen();
  EXPECT_EQ(Count(caller.screen(), ".ZIP" + kIac + kIac + "1990\r\n"), 3) << caller.screen();
  caller.Type("\r\0q\r\0"s);
  RunResult r = caller.Finish();
  EXPECT_EQ(r.exit_code, 0);
  // No option byte was read as a choice: the menu came twice, no more.
  EXPECT_EQ(Count(caller.screen(), " Choice: "), 2);
  EXPECT_EQ(Count(caller.screen(), "\xFF"), 2 + 1 + 2 + 2 * 3) << "offers, refusal, echo, listing";
}

TEST(TelnetLineTest, InLineModeTheClientEchoesAndTheDoorDoesNot) {
  // The client refuses the door's echo and sends whole lines, edited on its
  // side; at a paused display its line is the key.
  ListingBoard board(30);
  LiveCaller caller(board, LineKind::kSocket, WithEnv("QUARLO_TELNET", "1"));
  caller.Type(kIac + kDont + kEcho);
  ASSERT_TRUE(caller.WaitFor(kOffers)) << caller.screen();
  ASSERT_TRUE(caller.WaitFor(" Choice: ")) << caller.screen();
  caller.Type("f\r\n1\r\nn\r\n");
  ASSERT_TRUE(caller.WaitFor("-- More --")) << caller.screen();
  caller.Type("go on\r\n");
  ASSERT_TRUE(caller.WaitFor("Hit [Enter] to continue")) << caller.screen();
  caller.Type("\r\nq\r\n");
  RunResult r = caller.Finish();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Count(caller.screen(), " Choice: "), 2) << caller.screen();
  for (const char* typed : {"f\r\n", "1\r\n", "n\r\n", "go on", "q\r\n"}) {
    EXPECT_EQ(Count(caller.screen(), typed), 0) << "echoed: " << typed;
  }
}

TEST(TelnetLineTest, WhoIsTelnetIsTheFirstByteOrTheSysopsWord) {
  struct Case {
    const char* what;
    const char* setting;  // QUARLO_TELNET, or null
    LineKind line;
    std::string first;
    bool telnet;
  } cases[] = {
      {"a raw caller on a socket", nullptr, LineKind::kSocket, "q\r", false},
      {"a telnet caller on a socket", nullptr, LineKind::kSocket, kClientOpens + "q\r", true},
      {"telnet bytes with the setting off", "0", LineKind::kSocket, kClientOpens + "\rq\r", false},
      {"the sysop says telnet", "1", LineKind::kSocket, "q\r", true},
      {"the sysop says telnet on a pty", "yes", LineKind::kPty, "q\r", true},
      // A board's pty carries a line the board's telnet server cleaned.
      {"a pty left alone", nullptr, LineKind::kPty, kClientOpens + "\rq\r", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListingBoard board;
    LiveCaller caller(board, c.line,
                      c.setting != nullptr ? WithEnv("QUARLO_TELNET", c.setting) : WithEnv("", ""));
    ASSERT_TRUE(caller.WaitFor(" Choice: ")) << caller.screen();
    caller.Type(c.first);
    RunResult r = caller.Finish();
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(Count(caller.screen(), kOffers), c.telnet ? 1 : 0) << caller.screen();
  }
}

TEST(TelnetLineTest, TheSysopsCheckIsNoTelnetCall) {
  // Run by the sysop on a terminal, with the line's environment.
  ListingBoard board;
  LiveCaller sysop(board, LineKind::kPty, WithEnv("QUARLO_TELNET", "1", "--check"));
  sysop.Finish();
  EXPECT_EQ(Count(sysop.screen(), kIac), 0) << sysop.screen();
  EXPECT_NE(sysop.screen().find("VEDEZIDA.CTL"), std::string::npos) << sysop.screen();
}

TEST(TelnetLineTest, AUtf8CallersBackspaceErasesAWholeCharacter) {
  ListingBoard board;
  LiveCaller caller(board, LineKind::kSocket, WithEnv("QUARLO_CALLER_CHARSET", "utf-8"));
  ASSERT_TRUE(caller.WaitFor(" Choice: ")) << caller.screen();
  caller.Type("v\r");
  ASSERT_TRUE(caller.WaitFor("(No Extension) > ")) << caller.screen();
  // é is two bytes, ─ three; each goes with one Backspace, shown once.
  caller.Type(
      "CAF\xC3\xA9\x7f"
      "E\xE2\x94\x80\b\r");
  EXPECT_TRUE(caller.WaitFor("CAF\xC3\xA9\b \bE\xE2\x94\x80\b \b\r\n")) << caller.screen();
  EXPECT_TRUE(caller.WaitFor("CAFE.ZIP was not found")) << caller.screen();
  caller.Type("\rq\r");
  EXPECT_EQ(caller.Finish().exit_code, 0);
}

TEST(TelnetLineTest, ABreakAtAPausedDisplayEndsThePromptsRow) {
  struct Pager {
    const char* name;
    const char* option;
    std::string keys;
    std::string after;  // the door's next question
  } pagers[] = {
      {"PKUNZIP -cm", "/r", "d\rGAMES\rREADME.TXT\r\r", "Press [ENTER] to contine"},
      {"TYPE | MORE", "/q", "f\r1\rn\r", "Hit [Enter] to continue"},
  };
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + "\r\n";
  for (const Pager& pager : pagers) {
    SCOPED_TRACE(pager.name);
    DoorBoard board(0, 10);
    board.Write("VEDEZIDA.CTL", "C:\\FILES 0 Files\r\n");
    board.Write("FILES/FILES.BBS", text);
    board.Write("work/README.TXT", text);
    std::string zip =
        "cd " + board.Path("work") + " && zip -q " + board.Path("FILES/GAMES.ZIP") + " README.TXT";
    ASSERT_EQ(system(zip.c_str()), 0) << "Info-ZIP zip (scripts/install-deps) makes the fixture";
    RunOptions options;
    options.args = {pager.option};
    LiveCaller caller(board, LineKind::kPty, options);
    caller.Type(pager.keys);
    ASSERT_TRUE(caller.WaitFor("-- More --")) << caller.screen();
    caller.Type("\x03");
    ASSERT_TRUE(caller.WaitFor(pager.after)) << caller.screen();
    EXPECT_EQ(Count(caller.screen(), "-- More --^C\r\n"), 1) << caller.screen();
    EXPECT_EQ(Count(caller.screen(), "line 25\r\n"), 0) << "the display ended at the break";
    caller.Type("\rq\r");
    RunResult r = caller.Finish();
    EXPECT_EQ(r.exit_code, 0) << "the break was the program's";
  }
}

}  // namespace
}  // namespace quarlo_test
