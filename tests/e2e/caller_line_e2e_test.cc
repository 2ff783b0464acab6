// The door on a live line: a pty set up as a board's node and a socket as a
// telnet listener hands it on. A caller who hangs up, a board that sends
// SIGHUP or SIGTERM, at every question and pause and while a program runs:
// the door ends (as Q does, or by SIGTERM), starts nothing more, and leaves
// no process of its session behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/door_e2e.h"
#include "support/live_caller.h"

namespace quarlo_test {
namespace {

constexpr LineKind kKinds[] = {LineKind::kPty, LineKind::kPtyUnowned, LineKind::kSocket};

// How the call ends.
enum class Ending { kHangUp, kSighup, kSigterm, kSigint };

const char* EndingName(Ending ending) {
  switch (ending) {
    case Ending::kHangUp:
      return "the caller hangs up";
    case Ending::kSighup:
      return "SIGHUP, the line left open";
    case Ending::kSigterm:
      return "SIGTERM";
    case Ending::kSigint:
      return "SIGINT";
  }
  return "";
}

// PKUNZIP's stand-in waits for a key, deaf to SIGHUP, SIGINT and SIGTERM,
// with a helper in the background, so that only the end of its whole group
// ends it. Each command is logged as EchoBoard logs it.
const char kDeafInterpreter[] =
    "#!/bin/sh\n"
    "trap '' HUP INT TERM\n"
    "printf '%s|0|%s\\n' \"$(pwd)\" \"$1\" >> \"$QUARLO_DRIVE_C/commands.log\"\n"
    "case \"$1\" in *PKUNZIP*) sleep 600 & printf 'waiting\\r\\n'; read key;; esac\n";

class LineBoard : public EchoBoard {
 public:
  explicit LineBoard(bool deaf = false) {
    if (deaf) {
      Write("COMMAND.COM", kDeafInterpreter);
      chmod(Path("COMMAND.COM").c_str(), 0755);
    }
    Write("FILES/GAMES/FILES.BBS", "GAMES.ZIP  Some games\r\n");
  }
  int ProgramsRun() const { return static_cast<int>(Commands().size()); }
};

void ExpectCookedAgain(const LiveCaller& caller) {
  const struct termios settings = caller.Settings();
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
  EXPECT_NE(settings.c_oflag & OPOST, 0u);
}

// Ends the call as `ending` says; returns what the door did after it.
RunResult End(LiveCaller& caller, Ending ending, size_t* screen_before) {
  *screen_before = caller.screen().size();
  switch (ending) {
    case Ending::kHangUp:
      caller.HangUp();
      break;
    case Ending::kSighup:
      caller.Signal(SIGHUP);
      break;
    case Ending::kSigterm:
      caller.Signal(SIGTERM);
      break;
    case Ending::kSigint:
      caller.Signal(SIGINT);
      break;
  }
  return caller.Finish();
}

void ExpectEndedCleanly(const LiveCaller& caller, const RunResult& r, Ending ending,
                        size_t screen_before) {
  EXPECT_FALSE(r.timed_out);
  if (ending == Ending::kSigterm) {
    EXPECT_EQ(r.term_signal, SIGTERM);
  } else if (ending == Ending::kSigint) {
    EXPECT_EQ(r.exit_code, 255) << "a break (signal " << r.term_signal << ")";
  } else {
    EXPECT_EQ(r.exit_code, 0) << "a hang-up is no failure (signal " << r.term_signal << ")";
  }
  if (ending == Ending::kSighup || ending == Ending::kSigterm) {
    EXPECT_EQ(r.out.substr(screen_before), "") << "nothing more goes to a caller who is gone";
  }
  EXPECT_EQ(caller.Leftovers(), std::vector<std::string>{});
}

TEST(CallerLineTest, EveryQuestionAndPauseEndsOnAHangUp) {
  struct Point {
    const char* name;
    std::string keys;
    std::string waits_for;
    int programs;  // started before the hang-up, and none after it
  } points[] = {
      {"menu", "", " Choice: ", 0},
      {"name prompt", "v\r", "(No Extension) > ", 0},
      {"not-found pause", "v\rNONE\r", "Press [ENTER] ", 0},
      {"V's last pause", "v\rGAMES\r", "Press [ENTER] to contine: ", 1},
      {"D's filespec", "d\rGAMES\r", "within GAMES: ", 1},
      {"D's pause question", "d\rGAMES\r\r", "Paused? ([Y]/n)", 1},
      {"D's last pause", "d\rGAMES\r\rn\r", "Press [ENTER] to contine: ", 2},
      {"F's area question", "f\r", "Which file area to list: ", 0},
      {"F's continuous question", "f\r1\r", "continuous (non-paused) output? ", 0},
      {"F's last pause", "f\r1\ry\r", "Hit [Enter] to continue", 1},
  };
  for (LineKind kind : kKinds) {
    for (Ending ending : {Ending::kHangUp, Ending::kSighup, Ending::kSigterm}) {
      for (const Point& point : points) {
        SCOPED_TRACE(std::string(LineName(kind)) + ", " + EndingName(ending) + ", at the " +
                     point.name);
        LineBoard board;
        RunOptions options;
        options.args = {"/q"};
        LiveCaller caller(board, kind, options);
        caller.Type(point.keys);
        ASSERT_TRUE(caller.WaitFor(point.waits_for)) << caller.screen();
        size_t before = 0;
        RunResult r = End(caller, ending, &before);
        ExpectEndedCleanly(caller, r, ending, before);
        EXPECT_EQ(board.ProgramsRun(), point.programs) << board.Read("commands.log");
        if (kind != LineKind::kSocket && ending != Ending::kHangUp) ExpectCookedAgain(caller);
      }
    }
  }
}

// A line of each kind ended one way: one test each, as each waits out the
// door's grace for a program deaf to signals or a line that is full.
struct LineEnding {
  LineKind kind;
  Ending ending;
};

std::vector<LineEnding> EveryLineEndedBy(std::vector<Ending> endings) {
  std::vector<LineEnding> cases;
  for (LineKind kind : kKinds) {
    for (Ending ending : endings) cases.push_back({kind, ending});
  }
  return cases;
}

void PrintTo(const LineEnding& c, std::ostream* os) {
  *os << LineName(c.kind) << ", " << EndingName(c.ending);
}

std::string LineEndingName(const ::testing::TestParamInfo<LineEnding>& info) {
  const char* kinds[] = {"Pty", "PtyUnowned", "Socket"};
  const char* endings[] = {"HangUp", "Sighup", "Sigterm", "Sigint"};
  return std::string(kinds[static_cast<int>(info.param.kind)]) + "_" +
         endings[static_cast<int>(info.param.ending)];
}

class AProgramWaitingOnAKeyTest : public ::testing::TestWithParam<LineEnding> {};

TEST_P(AProgramWaitingOnAKeyTest, IsEndedWithTheDoor) {
  const LineKind kind = GetParam().kind;
  const Ending ending = GetParam().ending;
  SCOPED_TRACE(::testing::PrintToString(GetParam()));
  LineBoard board(/*deaf=*/true);
  RunOptions options;
  options.args = {"/r"};
  LiveCaller caller(board, kind, options);
  caller.Type("d\rGAMES\r\rn\r");
  ASSERT_TRUE(caller.WaitFor("waiting\r\n")) << caller.screen();
  size_t before = 0;
  RunResult r = End(caller, ending, &before);
  ExpectEndedCleanly(caller, r, ending, before);
  EXPECT_EQ(board.ProgramsRun(), 2);
  if (kind != LineKind::kSocket && ending != Ending::kHangUp) ExpectCookedAgain(caller);
  EXPECT_EQ(Count(caller.screen(), "Press [ENTER]"), 0) << "the door stopped there";
}

INSTANTIATE_TEST_SUITE_P(CallerLine, AProgramWaitingOnAKeyTest,
                         ::testing::ValuesIn(EveryLineEndedBy({Ending::kHangUp, Ending::kSighup,
                                                               Ending::kSigterm, Ending::kSigint})),
                         LineEndingName);

TEST(CallerLineTest, ThePagersOfTheRealProgramsEndWithTheDoor) {
  struct Pager {
    const char* name;
    const char* option;
    std::string keys;
  } pagers[] = {
      {"PKUNZIP -cm", "/r", "d\rGAMES\rREADME.TXT\r\r"},
      {"TYPE | MORE", "/q", "f\r1\rn\r"},
  };
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + "\r\n";
  for (LineKind kind : kKinds) {
    for (Ending ending : {Ending::kHangUp, Ending::kSighup, Ending::kSigterm}) {
      for (const Pager& pager : pagers) {
        SCOPED_TRACE(std::string(LineName(kind)) + ", " + EndingName(ending) + ", " + pager.name);
        DoorBoard board(0, 10);
        board.Write("VEDEZIDA.CTL", "C:\\FILES 0 Files\r\n");
        board.Write("FILES/FILES.BBS", text);
        board.Write("work/README.TXT", text);
        std::string zip = "cd " + board.Path("work") + " && zip -q " +
                          board.Path("FILES/GAMES.ZIP") + " README.TXT";
        ASSERT_EQ(system(zip.c_str()), 0)
            << "Info-ZIP zip (scripts/install-deps) makes the fixture";
        RunOptions options;
        options.args = {pager.option};
        LiveCaller caller(board, kind, options);
        caller.Type(pager.keys);
        ASSERT_TRUE(caller.WaitFor("-- More --")) << caller.screen();
        size_t before = 0;
        RunResult r = End(caller, ending, &before);
        ExpectEndedCleanly(caller, r, ending, before);
      }
    }
  }
}

class AWriteBlockedOnACallerWhoStoppedReadingTest : public ::testing::TestWithParam<LineEnding> {};

TEST_P(AWriteBlockedOnACallerWhoStoppedReadingTest, EndsOnASignal) {
  const LineKind kind = GetParam().kind;
  const Ending ending = GetParam().ending;
  SCOPED_TRACE(::testing::PrintToString(GetParam()));
  LineBoard board;
  RunOptions options;
  options.args = {"/r"};
  LiveCaller caller(board, kind, options);
  ASSERT_TRUE(caller.WaitFor(" Choice: "));
  caller.StopReading();
  // Each wrong choice brings the menu back: far more than the line holds
  // for a caller who reads nothing.
  std::string keys;
  for (int i = 0; i < 1500; ++i) keys += "x\r";
  caller.Type(keys);
  sleep(2);
  size_t before = 0;
  RunResult r = End(caller, ending, &before);
  EXPECT_FALSE(r.timed_out);
  if (ending == Ending::kSigterm) {
    EXPECT_EQ(r.term_signal, SIGTERM);
  } else {
    EXPECT_EQ(r.exit_code, 0);
  }
  EXPECT_EQ(caller.Leftovers(), std::vector<std::string>{});
  if (kind != LineKind::kSocket) ExpectCookedAgain(caller);
}

INSTANTIATE_TEST_SUITE_P(CallerLine, AWriteBlockedOnACallerWhoStoppedReadingTest,
                         ::testing::ValuesIn(EveryLineEndedBy({Ending::kSighup, Ending::kSigterm})),
                         LineEndingName);

TEST(CallerLineTest, ALongSearchEndsOnEachSignal) {
  // On a terminal the search holds the signals between its dots, and lets
  // them through in the wait before each dot; elsewhere they come at once.
  constexpr int kAreas = 1000000;
  std::string areas;
  for (int i = 0; i < kAreas; ++i) areas += "C:\\FILES 0 Files\r\n";
  for (LineKind kind : kKinds) {
    for (Ending ending : {Ending::kSighup, Ending::kSigint, Ending::kSigterm}) {
      SCOPED_TRACE(std::string(LineName(kind)) + ", " + EndingName(ending));
      LineBoard board;
      board.Write("VEDEZIDA.CTL", areas);
      board.MakeDir("FILES");
      RunOptions options;
      options.args = {"/r"};
      LiveCaller caller(board, kind, options);
      caller.Type("v\rNONE\r");
      ASSERT_TRUE(caller.WaitFor("Now searching for the file.........."));
      size_t before = 0;
      RunResult r = End(caller, ending, &before);
      EXPECT_FALSE(r.timed_out);
      if (ending == Ending::kSigterm) {
        EXPECT_EQ(r.term_signal, SIGTERM);
      } else {
        EXPECT_EQ(r.exit_code, ending == Ending::kSigint ? 255 : 0) << "signal " << r.term_signal;
      }
      // One dot an area: the search stopped far from its end.
      EXPECT_LT(Count(r.out, "."), kAreas / 2);
      EXPECT_EQ(caller.Leftovers(), std::vector<std::string>{});
      if (kind != LineKind::kSocket) ExpectCookedAgain(caller);
    }
  }
}

TEST(CallerLineTest, AFailedWriteBeforeAnyHangUpIsReportedWithItsNumber) {
  // The caller's side stops reading while its input stays open: no hang-up,
  // so the failed write is an error, and the report's own write to the dead
  // connection must not end the door by SIGPIPE before its exit code is set.
  LineBoard board;
  RunOptions options;
  options.args = {"/r"};
  LiveCaller caller(board, LineKind::kSocket, options);
  ASSERT_TRUE(caller.WaitFor(" Choice: "));
  caller.RefuseOutput();
  caller.Type("x\r");
  RunResult r = caller.Finish();
  EXPECT_EQ(r.term_signal, 0);
  EXPECT_EQ(r.exit_code, 160);
}

TEST(CallerLineTest, TheDoorEchoesAndEditsOnEveryLine) {
  // Backspace as ^H and as DEL, whichever the caller's terminal sends; the
  // echo shows what the door took, and no CR LF comes out as CR CR LF.
  for (LineKind kind : kKinds) {
    SCOPED_TRACE(LineName(kind));
    LineBoard board;
    RunOptions options;
    options.args = {"/r"};
    LiveCaller caller(board, kind, options);
    ASSERT_TRUE(caller.WaitFor(" Choice: "));
    caller.Type("v\r");
    ASSERT_TRUE(caller.WaitFor("v\r\n" + kNamePrompt));
    caller.Type(
        "GAMSE\b\x7f"
        "ES\r");
    EXPECT_TRUE(caller.WaitFor("GAMSE\b \b\b \bES\r\n"));
    EXPECT_TRUE(
        caller.WaitFor("<"
                       "/C PKZIP -V C:\\FILES\\GAMES\\GAMES>\r\n"))
        << caller.screen();
    ASSERT_TRUE(caller.WaitFor("contine: "));
    caller.Type("\rq\r");
    RunResult r = caller.Finish();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(Count(r.out, "Not a valid filename"), 0);
    EXPECT_EQ(Count(r.out, "\r\r\n"), 0);
    EXPECT_EQ(Count(r.out, kPlainMenu), 2);
    if (kind != LineKind::kSocket) ExpectCookedAgain(caller);
  }
}

TEST(CallerLineTest, OnATerminalCtrlCIsABreakAndTheOtherKeysAreData) {
  // The quit and suspend keys of a board's terminal would kill or stop the
  // door; Ctrl-Z is DOS's end of input instead.
  struct Case {
    const char* name;
    std::string keys;
    int exit_code;
    int menus;
  } cases[] = {
      {"Ctrl-C", "\x03", 255, 1},
      {"Ctrl-\\", "\x1c\rq\r", 0, 2},
      {"Ctrl-Z", "\x1a\r", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineBoard board;
    RunOptions options;
    options.args = {"/r"};
    LiveCaller caller(board, LineKind::kPty, options);
    ASSERT_TRUE(caller.WaitFor(" Choice: "));
    caller.Type(c.keys);
    RunResult r = caller.Finish();
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code) << "signal " << r.term_signal;
    EXPECT_EQ(Count(r.out, kPlainMenu), c.menus);
    ExpectCookedAgain(caller);
  }
}

}  // namespace
}  // namespace quarlo_test
