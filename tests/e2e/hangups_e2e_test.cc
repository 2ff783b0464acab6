// Hang-ups the way boards do them, with the real interpreter and
// archivers: the caller's line closes (or the board sends SIGHUP and keeps
// it open), SIGTERM follows five seconds later and SIGKILL five after that,
// at every question and pause, during a listing, a paged display and each
// conversion at work. The door and everything it started end soon after the
// first signal, so that the board never needs the later ones; nothing runs
// on; a conversion cut short leaves no part of an archive in the area, at
// most the work directory, which the next caller's conversion meets again
// (the lock free for it). Each call prints how soon it ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/door_e2e.h"
#include "e2e/real_archives.h"
#include "support/live_caller.h"

namespace quarlo_test {
namespace {

// Where the call is cut.
struct Point {
  const char* name;
  const char* option;
  std::string keys;
  std::string waits_for;       // on the line first
  const char* working;         // a program that must be at work then, if any
  const char* where;           // writing below this directory of the board
  const char* left_archive;    // the archive a cut there may leave whole
  std::string then_keys = "";  // typed once that text is seen
};

// A ZIP that keeps each program at work for a while: big members, most of
// them text that packs, one of noise.
const std::string& BigZip() {
  static const std::string zip = [] {
    Files members = {{"NOISE.BIN", NoiseBytes(8 << 20, 11)}};
    std::string text;
    for (int i = 0; text.size() < (4u << 20); ++i) text += "Line " + std::to_string(i) + "\r\n";
    for (int i = 0; i < 4; ++i) members["TEXT" + std::to_string(i) + ".TXT"] = text;
    members["README.TXT"] = text.substr(0, 20000);
    return InfoZipKept(members);
  }();
  return zip;
}

class HangUpBoard : public FilesBoard {
 public:
  HangUpBoard() {
    Write("FILES/GAMES.ZIP", BigZip());
    std::string list;
    for (int i = 0; list.size() < (2u << 20); ++i) {
      list += "GAMES" + std::to_string(i) + ".ZIP  Some games\r\n";
    }
    Write("FILES/FILES.BBS", list);
  }
};

std::vector<Point> Points() {
  return {
      {"the menu", "/q", "", " Choice: ", nullptr, nullptr, nullptr},
      {"the name prompt", "/q", "v\r", "(No Extension) > ", nullptr, nullptr, nullptr},
      {"the not-found pause", "/q", "v\rNONE\r", "Press [ENTER] ", nullptr, nullptr, nullptr},
      {"V's last pause", "/q", "v\rGAMES\r", "Press [ENTER] to contine: ", nullptr, nullptr,
       nullptr},
      {"D's filespec", "/q", "d\rGAMES\r", "within GAMES: ", nullptr, nullptr, nullptr},
      {"D's pause question", "/q", "d\rGAMES\r\r", "Paused? ([Y]/n)", nullptr, nullptr, nullptr},
      {"D's paged display", "/q", "d\rGAMES\rREADME.TXT\r\r", "-- More --", "pkunzip", nullptr,
       nullptr},
      {"D's last pause", "/q", "d\rGAMES\rREADME.TXT\rn\r", "Press [ENTER] to contine: ", nullptr,
       nullptr, nullptr},
      {"F's area question", "/q", "f\r", "Which file area to list: ", nullptr, nullptr, nullptr},
      {"F's continuous question", "/q", "f\r1\r", "continuous (non-paused) output? ", nullptr,
       nullptr, nullptr},
      // The line is not read once the answer is typed: TYPE waits on it
      // with most of the list still to go.
      {"F's listing", "/q", "f\r1\r", "continuous (non-paused) output? ", "COMMAND.COM", nullptr,
       nullptr, "y\r"},
      {"F's paged listing", "/q", "f\r1\rn\r", "-- More --", "COMMAND.COM", nullptr, nullptr},
      {"S unpacking", "/r", "s\rGAMES\r", "Patience..", "pkunzip", "_$LHTMP/", nullptr},
      {"S packing", "/r", "s\rGAMES\r", "Patience..", "pak", "FILES/", nullptr},
      {"P packing", "/r", "p\rGAMES\r", "Patience..", "pak", "FILES/", nullptr},
      {"L packing", "/r", "l\rGAMES\r", "Patience..", "lharc", "FILES/", nullptr},
      {"E making its program", "/r", "e\rGAMES\r", "please hold...", "zip2exe", "_$LHTMP/",
       nullptr},
      {"S's last pause", "/r", "s\rGAMES\r", "Press [ENTER] to continue", nullptr, nullptr,
       "GAMES.ARC"},
      {"E's last pause", "/r", "e\rGAMES\r", "Hit Enter to continue", nullptr, nullptr,
       "GAMES.EXE"},
  };
}

// One call for each point, each kind of line and each way a board ends it.
struct HangUp {
  LineKind kind;
  bool close_line;  // or SIGHUP with the line kept open
  Point point;
};

std::vector<HangUp> HangUps() {
  std::vector<HangUp> hang_ups;
  for (LineKind kind : {LineKind::kPty, LineKind::kSocket}) {
    for (bool close_line : {true, false}) {
      for (const Point& point : Points()) hang_ups.push_back({kind, close_line, point});
    }
  }
  return hang_ups;
}

// "Pty_LineClosed_DsPauseQuestion": the point's name in capitalised words.
std::string HangUpName(const ::testing::TestParamInfo<HangUp>& info) {
  std::string name = info.param.kind == LineKind::kPty ? "Pty" : "Socket";
  name += info.param.close_line ? "_LineClosed_" : "_Sighup_";
  bool word_start = true;
  for (const char* p = info.param.point.name; *p != '\0'; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) {
      name += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
      word_start = false;
    } else if (*p == ' ') {
      word_start = true;
    }
  }
  return name;
}

void PrintTo(const HangUp& h, std::ostream* os) {
  *os << LineName(h.kind) << (h.close_line ? ", the line closed" : ", SIGHUP") << ", at "
      << h.point.name;
}

class HangUpTest : public ::testing::TestWithParam<HangUp> {};

TEST_P(HangUpTest, TheDoorAndItsProgramsEndAtOnce) {
  NEED_PROGRAMS_AND_TOOLS();
  ASSERT_FALSE(BigZip().empty()) << "Info-ZIP zip made no fixture";
  const LineKind kind = GetParam().kind;
  const bool close_line = GetParam().close_line;
  const Point& point = GetParam().point;
  SCOPED_TRACE(::testing::PrintToString(GetParam()));
  HangUpBoard board;
  RunOptions options;
  options.args = {point.option};
  LiveCaller caller(board, kind, options);
  caller.Type(point.keys);
  ASSERT_TRUE(caller.WaitFor(point.waits_for)) << caller.screen();
  caller.Type(point.then_keys);
  if (point.working != nullptr) {
    const std::string where = point.where ? board.Path(point.where) : "";
    bool at_work = false;
    // Each look scans /proc, slow on a busy machine or under the
    // sanitizers: 20000 looks, for 5 s at most.
    const double give_up = Now() + 5;
    for (int i = 0; i < 20000 && !at_work && Now() < give_up; ++i) {
      for (pid_t pid : caller.Running(point.working)) {
        at_work = at_work || point.where == nullptr || WritesInto(pid, where);
      }
    }
    // ZIP2EXE copies its ZIP in the kernel in milliseconds and may
    // be done before it is seen: the hang-up then comes a step later,
    // and everything below holds all the same.
    ASSERT_TRUE(at_work || std::string(point.working) == "zip2exe")
        << point.working << " never seen at work";
  }
  const double seconds = caller.EndAsABoardDoes(close_line);
  std::printf("ended %.2f s after the first signal\n", seconds);
  RunResult r = caller.Finish();
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << "a hang-up ends the door as Q (signal " << r.term_signal << ")";
  // The board's SIGTERM, five seconds on, is never needed.
  EXPECT_LT(seconds, 4.0);
  EXPECT_EQ(caller.Leftovers(), std::vector<std::string>{});

  // The area holds no part of an archive, under its name or another.
  // A program that ended its work just as the line closed may have
  // put its archive in place: that one must be whole.
  const char* left = point.left_archive;
  if (point.where != nullptr) {
    const std::string letter(1, static_cast<char>(point.keys[0] - 'a' + 'A'));
    for (const Choice& c : Choices()) {
      std::string archive = std::string("GAMES") + c.ext;
      if (letter != c.letter || !board.Exists("FILES/" + archive)) continue;
      bool ok = false;
      std::string log;
      ExtractWith(c.tools[0], board.Path("FILES/" + archive), &ok, &log);
      EXPECT_TRUE(ok) << archive << ": " << log;
      std::remove(board.Path("FILES/" + archive).c_str());
    }
  }
  std::vector<std::string> area = board.List("FILES");
  std::vector<std::string> expected = {"FILES.BBS", "GAMES.ZIP"};
  if (left != nullptr && std::find(area.begin(), area.end(), left) != area.end()) {
    expected.push_back(left);
    std::sort(expected.begin(), expected.end());
  }
  EXPECT_EQ(area, expected);
  if (point.where == nullptr) return;
  // The next caller's conversion takes the lock at once and meets the
  // work directory again.
  RunResult next = board.Convert(Choices()[0], "GAMES");
  EXPECT_EQ(next.exit_code, 0) << next.out;
  EXPECT_NE(next.out.find(CompletionLine(Choices()[0], "GAMES")), std::string::npos) << next.out;
  EXPECT_FALSE(board.Exists("_$LHTMP"));
  bool ok = false;
  std::string log;
  ExtractWith(kNomarch, board.Path("FILES/GAMES.ARC"), &ok, &log);
  EXPECT_TRUE(ok) << log;
}

INSTANTIATE_TEST_SUITE_P(AsBoardsDoItAtEveryPoint, HangUpTest, ::testing::ValuesIn(HangUps()),
                         HangUpName);

}  // namespace
}  // namespace quarlo_test
