// What a sysop meets setting the door up: --help and --version, a drop file
// named by the board, a cursor home after each clear, and the line on
// standard error that matches each run-time error report.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "e2e/door_e2e.h"

namespace quarlo_test {
namespace {

// The door's own answers to the sysop are tried with an option standing alone and no keys from a
// caller, so each run has to end by itself with status 0.
TEST(SetUpTest, HelpAndVersionStandAloneForTheSysop) {
  DoorBoard board;
  RunResult help = board.Door({"--help"}, "");
  EXPECT_EQ(help.exit_code, 0);
  // rfind with position 0 can match only at the start, so this asks that the usage text comes
  // first, with nothing printed before it.
  EXPECT_EQ(help.out.rfind("Usage: quarlo /q | /r", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("QUARLO_DROP_FILE"), std::string::npos);
  RunResult version = board.Door({"--version"}, "");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "quarlo 3.10\n");
  // Beside another parameter it is one more parameter the door ignores.
  RunResult door = board.Door({"--help", "/r"}, "q\r\n");
  EXPECT_EQ(door.exit_code, 0);
  // Equality with one plain menu shows that Q ended an ordinary call and that no usage text
  // slipped in beside it.
  EXPECT_EQ(door.out, kPlainMenu);
}

// Both drop files exist in the first two cases, so whether the menu comes in ANSI tells which of
// them the door read.
TEST(SetUpTest, TheBoardNamesItsDropFile) {
  // The start directory's own DORINFO1.DEF says plain text at level 10; the
  // named one says ANSI at level 100.
  struct Case {
    const char* name;
    std::string where;     // written below the board root
    // An empty value is still put in the environment, so the last case covers a variable that is
    // set but blank, not one that is absent.
    std::string variable;  // the value of QUARLO_DROP_FILE; "@" stands for the board root
    int exit_code;
    bool ansi;
  } cases[] = {
      {"absolute, another name", "drop/node10/DORINFO0.DEF", "@/drop/node10/DORINFO0.DEF", 0, true},
      {"relative to the start directory", "drop/node1/DORINFO1.DEF", "drop/node1/DORINFO1.DEF", 0,
       true},
      {"named but missing", "", "drop/node2/DORINFO2.DEF", 2, false},
      {"empty: the start directory's", "", "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorBoard board(0, 10);
    // The missing-file case leaves `where` empty, so nothing is written and the path in its
    // variable leads nowhere.
    if (!c.where.empty()) board.Write(c.where, DropFileWith("1", "100", "\n"));
    RunOptions options;
    options.env = {{"QUARLO_DROP_FILE", ReplaceAll(c.variable, "@", board.root())}};
    RunResult r = board.Door({"/q"}, "q\r\n", options);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    if (c.exit_code == 0) {
      // Two truths are compared, so a plain case fails if the colour and clear sequence opens the
      // output, just as an ANSI case fails without it.
      EXPECT_EQ(r.out.rfind("\x1b[40m\x1b[2J", 0) == 0, c.ansi) << r.out.substr(0, 40);
    } else {
      // The caller gets the bare error number, while the path goes to standard error only. The
      // texts here are tied to the node2 case; another failing case would need its own.
      EXPECT_EQ(r.out, "Runtime error 002 at 0003:0010.\r\n");
      EXPECT_EQ(r.err, "quarlo: runtime error 002 at 0003:0010: file not found: opening " +
                           RealPath(board.root()) + "/drop/node2/DORINFO2.DEF\n");
    }
  }
}

// The menu is cleared and drawn at the start and again after the unknown choice x, which gives the
// two clears counted below.
TEST(SetUpTest, ClearHomesFollowsEachClearWithAHome) {
  DoorBoard board(2);
  RunResult plain = board.Door({"/q"}, "x\r\nq\r\n");
  ASSERT_EQ(Count(plain.out, "\x1b[2J"), 2);
  // Without clears, or with homes already there, the replacement below would prove nothing, so
  // both counts must hold before going on.
  ASSERT_EQ(Count(plain.out, "\x1b[H"), 0);
  RunOptions options;
  options.env = {{"QUARLO_CLEAR_HOMES", "1"}};
  RunResult homed = board.Door({"/q"}, "x\r\nq\r\n", options);
  // The expected output is built from the plain run, so any difference other than a home straight
  // after each clear fails.
  EXPECT_EQ(homed.out, ReplaceAll(plain.out, "\x1b[2J", "\x1b[2J\x1b[H"));
  // The value 0 has to act like no variable at all; being set is not enough to turn homes on.
  options.env = {{"QUARLO_CLEAR_HOMES", "0"}};
  EXPECT_EQ(board.Door({"/q"}, "x\r\nq\r\n", options).out, plain.out);
}

TEST(SetUpTest, EachRuntimeErrorReportHasItsLineForTheSysop) {
  struct Case {
    const char* name;
    std::string drop;  // empty: none
    Output output;
    std::string err;  // "@" stands for the board's host directory
  } cases[] = {
      {"missing drop file", "", Output::kPipe,
       "quarlo: runtime error 002 at 0003:0010: file not found: opening DORINFO1.DEF in @\n"},
      {"a level that is no number", DropFileWith("1", "ten"), Output::kPipe,
       "quarlo: runtime error 106 at 0003:0040: invalid number: reading a number from "
       "DORINFO1.DEF in @\n"},
      {"the caller's line fails", DropFileWith("0", "10"), Output::kDevFull,
       "quarlo: runtime error 101 at 0004:0100: disk full: writing to the caller\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchBoard board;
    if (!c.drop.empty()) board.Write("DORINFO1.DEF", c.drop);
    RunOptions options;
    options.args = {"/r"};
    options.input = "q\r\n";
    options.output = c.output;
    RunResult r = board.RunDoor(options);
    // All of standard error is compared, so a second line or a missing line end fails too. The
    // text for the failing line to the caller has no "@" and passes through unchanged.
    EXPECT_EQ(r.err, ReplaceAll(c.err, "@", RealPath(board.root())));
  }
}

// A board the check finds nothing wrong with, then one fault at a time.
TEST(SetUpTest, CheckFindsWhatWouldStopTheDoor) {
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so a fault can work on nothing
    // but the board handed to it.
    void (*spoil)(DoorBoard&);
    std::string finding;  // a line the check must print; "@" is the board root
  } cases[] = {
      {"nothing wrong", [](DoorBoard&) {},
       "ok       VEDEZIDA.CTL line 1: level 10, Games (@/FILES/GAMES)"},
      {"no drop file", [](DoorBoard& b) { std::remove(b.Path("DORINFO1.DEF").c_str()); },
       "problem  drop file @/DORINFO1.DEF: file not found (the door stops with run-time error "
       "002 at 0003:0010)"},
      {"a level that is no number",
       [](DoorBoard& b) { b.Write("VEDEZIDA.CTL", "C:\\FILES\\GAMES 10 Games\nC:\\X ten Bad\n"); },
       "problem  VEDEZIDA.CTL line 2: invalid number: the level is no number (every search "
       "reaching "
       "it stops the door with run-time error 106 at 0005:0040)"},
      {"a directory that does not exist",
       [](DoorBoard& b) {
         b.Write("VEDEZIDA.CTL", "C:\\FILES\\GAMES 10 Games\nC:\\NONE 5 Gone\n");
       },
       "problem  VEDEZIDA.CTL line 2: directory C:\\NONE\\ does not exist (F on it stops the "
       "door)"},
      {"no FILES.BBS", [](DoorBoard& b) { std::remove(b.Path("FILES/GAMES/FILES.BBS").c_str()); },
       "problem  VEDEZIDA.CTL line 1: C:\\FILES\\GAMES\\FILES.BBS is missing (F on this area stops "
       "the door)"},
      {"a line that is no area",
       [](DoorBoard& b) { b.Write("VEDEZIDA.CTL", "C:\\FILES\\GAMES 10 Games\nC:\\ALONE\n"); },
       "warning  VEDEZIDA.CTL line 2 is no area (no level after the directory); passed over"},
      {"no COMMAND.COM", [](DoorBoard& b) { std::remove(b.Path("COMMAND.COM").c_str()); },
       "problem  C:\\COMMAND.COM (@/COMMAND.COM) is missing: run quarlo-make-board on drive C's "
       "directory"},
      {"a COMMAND.COM of another kind",
       [](DoorBoard& b) {
         std::remove(b.Path("COMMAND.COM").c_str());
         b.Write("COMMAND.COM", "#!/bin/sh\necho hello\n");
         // The script is made executable, so the check can't reject it for its permissions and has
         // to look at what the file is.
         chmod(b.Path("COMMAND.COM").c_str(), 0755);
       },
       "problem  C:\\COMMAND.COM (@/COMMAND.COM) is no Quarlo interpreter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorBoard board(2, 10);
    board.Write("VEDEZIDA.CTL", "C:\\FILES\\GAMES 10 Games\n");
    board.Write("FILES/GAMES/FILES.BBS", "GAMES.ZIP  Games\r\n");
    // The fault comes after the sound files are written; earlier, the writes above would undo it.
    c.spoil(board);
    RunResult r = board.Door({"--check"}, "");
    const std::string finding = ReplaceAll(c.finding, "@", board.root());
    // The added line end makes the finding run to the end of its line, so extra words after it
    // fail.
    EXPECT_NE(r.out.find(finding + "\n"), std::string::npos) << r.out;
    // The status follows from the finding's first word: "problem" means 1, while "ok" and
    // "warning" both leave 0, so the line that is no area does not fail the check.
    const bool problem = c.finding.rfind("problem", 0) == 0;
    EXPECT_EQ(r.exit_code, problem ? 1 : 0) << r.out;
    if (!problem) {
      // The archivers the door runs, found by the interpreter it runs.
      EXPECT_NE(r.out.find("ok       PKUNZIP: " + BuildDir() + "/libexec/pkunzip\n"),
                std::string::npos)
          << r.out;
      EXPECT_EQ(r.out.find("problem"), std::string::npos) << r.out;
    }
  }
}

}  // namespace
}  // namespace quarlo_test
