// Callers who type what no sysop expects: escape sequences and control
// characters at every question, lines of 10 KB without an Enter, bytes
// above 127, NULs, and a session cut short at every byte. The door's
// screens carry none of it to the caller's terminal, nothing typed runs a
// command or names a file outside an area, and every cut ends the door as Q
// ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/door_e2e.h"
#include "e2e/real_archives.h"

namespace quarlo_test {
namespace {

// What the caller types at one question: an ANSI clear, a title change, a
// bell, a NUL, bytes above 127, a path out of the area, a redirection.
constexpr char kNastyBytes[] = "\x1b[2J\x1b]0;owned\x07\x1b[6n\0\x9b\xff../..\\x>y|z";
const std::string kNasty(kNastyBytes, sizeof kNastyBytes - 1);

TEST(HostileCallersTest, WhatIsTypedAtEveryQuestionNeverReachesTheScreenOrTheHost) {
  // Each question of the door gets the nasty line, then a line it takes.
  const std::string at_the_menu = kNasty + "\r\n";
  const std::string session = at_the_menu + "v\r\n" + kNasty + "\r\nGAMES\r\n\r\n" +      // V
                              "d\r\nGAMES\r\n" + kNasty + "\r\n" + kNasty + "\r\n\r\n" +  // D
                              "f\r\n" + kNasty + "\r\n1\r\n" + kNasty + "\r\n\r\n" +      // F
                              "s\r\n" + kNasty + "\r\nGAMES\r\n" + kNasty + "\r\n" +      // S
                              std::string(10000, 'A') + "\r\n" +  // a 10 KB line, then Q
                              "q\r\n";
  EchoBoard board;
  board.Write("FILES/GAMES/FILES.BBS", "GAMES.ZIP  Some games\r\n");
  RunResult r = board.Door({"/q"}, session);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // The plain screens hold no escape, bell or NUL of their own: any here
  // came from the caller. (The stand-in interpreter shows each tail it was
  // given between < and >; a tail holds the filespec only as the door
  // passed it on.)
  std::string screens = r.out;
  for (const std::string& c : board.Commands()) {
    std::string tail = c.substr(c.rfind('|') + 1);
    for (size_t at; (at = screens.find("<" + tail + ">")) != std::string::npos;) {
      screens.erase(at, tail.size() + 2);
    }
  }
  for (char c : {'\x1b', '\x07', '\0', '\x9b'}) {
    EXPECT_EQ(screens.find(c), std::string::npos) << static_cast<int>(c);
  }
  EXPECT_EQ(r.out.find("owned"), std::string::npos);
  EXPECT_EQ(r.out.find("Runtime error"), std::string::npos);
  // What ran: the listing and display of GAMES, F's TYPE and S's commands,
  // in the area's and the work directory's names only; a filespec holding
  // a redirection or pipe was dropped.
  for (const std::string& c : board.Commands()) {
    const std::string tail = c.substr(c.rfind('|') + 1);
    EXPECT_EQ(tail.find("owned"), std::string::npos) << tail;
    EXPECT_EQ(tail.find(".."), std::string::npos) << tail;
  }
  EXPECT_EQ(board.List(""), (std::vector<std::string>{
                                ".KILLARCS.MADE", "COMMAND.COM", "DORINFO1.DEF", "FILES",
                                "KILLARCS.BAT", "VEDEZIDA.CTL", "_$LHTMP.LCK", "commands.log"}));
}

TEST(HostileCallersTest, AFilespecOfEscapesMatchingNothingIsShownSafely) {
  // The real PKUNZIP says which filespec matched nothing.
  NEED_PROGRAMS_AND_TOOLS();
  FilesBoard board;
  ASSERT_TRUE(MakeInfoZip(board, "FILES/GAMES.ZIP", {{"README.TXT", "Read me.\r\n"}}));
  RunResult r = board.Door({"/r"}, "d\r\nGAMES\r\n\x1b[2J\x1b]0;owned\x07\r\nn\r\n\r\nq\r\n");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("PKUNZIP: no file matching ?[2J?]0;owned? in "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.out.find('\x07'), std::string::npos);
}

TEST(HostileCallersTest, ASessionCutAtEveryByteEndsAsQuitDoes) {
  // A caller whose line drops anywhere: in a line, at its CR, between CR
  // and LF, at a pause, in a conversion.
  const std::string session =
      "v\r\nGAMES\r\n\r\nd\r\nGAMES\r\n*.TXT\r\nn\r\n\r\nf\r\n1\r\ny\r\n\r\n"
      "s\r\nGAMES\r\n\r\ne\r\nGAMES\r\n\r\nv\r\nNONE\r\n\r\nq\r\n";
  EchoBoard board;
  board.Write("FILES/GAMES/FILES.BBS", "GAMES.ZIP  Some games\r\n");
  for (size_t cut = 0; cut <= session.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    std::remove(board.Path("KILLARCS.BAT").c_str());
    RunOptions options;
    options.timeout_seconds = 60;
    RunResult r = board.Door({"/q"}, session.substr(0, cut), options);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out.find("Runtime error"), std::string::npos) << r.out;
    // A conversion cut short (E after its commands) leaves no work
    // directory; the cleanup list holds whole lines only.
    EXPECT_FALSE(board.Exists("_$LHTMP"));
    const std::string list = board.Read("KILLARCS.BAT");
    EXPECT_TRUE(list.empty() || list.back() == '\n') << list;
  }
}

}  // namespace
}  // namespace quarlo_test
