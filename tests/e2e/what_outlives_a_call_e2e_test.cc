// What a call leaves for the next caller, whichever way it ended: no work
// directory, and a cleanup line for exactly each file the door made. With
// the real interpreter and archivers, a caller on a live line ends the call
// in the middle of a conversion; the next caller's E on the same board then
// makes its program (a work directory left behind would stop it with
// run-time error 005).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/door_e2e.h"
#include "e2e/real_archives.h"
#include "support/live_caller.h"

namespace quarlo_test {
namespace {

// Members enough to keep PKUNZIP and the archivers at work for a while.
const std::string& SlowZip() {
  static const std::string zip = [] {
    ScratchBoard maker;
    Files members;
    for (int i = 0; i < 6; ++i) {
      members["PART" + std::to_string(i) + ".BIN"] = NoiseBytes(3 << 20, 40 + i);
    }
    return MakeInfoZip(maker, "GAMES.ZIP", members) ? maker.Read("GAMES.ZIP") : std::string();
  }();
  return zip;
}

// What the next caller must find: no work directory, and a line for each
// archive of GAMES in the area, and for nothing else.
void ExpectNothingLeftOver(const FilesBoard& board) {
  EXPECT_FALSE(board.Exists("_$LHTMP"));
  std::string owed;
  for (const Choice& c : Choices()) {
    if (board.Exists(std::string("FILES/GAMES") + c.ext)) {
      owed += std::string("DEL C:\\FILES\\GAMES") + c.ext + "\r\n";
    }
  }
  EXPECT_EQ(board.Exists("KILLARCS.BAT") ? board.Read("KILLARCS.BAT") : "", owed);
}

// The next caller's E on the same board.
void ExpectTheNextCallersE(const FilesBoard& board) {
  const Choice& e = Choices()[3];
  RunResult next = board.Convert(e, "GAMES");
  EXPECT_EQ(next.exit_code, 0) << next.out;
  EXPECT_EQ(next.out.find("Runtime error"), std::string::npos) << next.out;
  EXPECT_NE(next.out.find(CompletionLine(e, "GAMES")), std::string::npos) << next.out;
  ExpectNothingLeftOver(board);
}

// Whether the program `working` of the caller's session was seen writing
// below `dir` before long.
bool CaughtAtWork(const LiveCaller& caller, const char* working, const std::string& dir) {
  for (int i = 0; i < 20000; ++i) {
    for (pid_t pid : caller.Running(working)) {
      if (WritesInto(pid, dir)) return true;
    }
  }
  return false;
}

TEST(WhatOutlivesACallTest, EachWayACallEndsInTheMiddleOfAConversion) {
  NEED_PROGRAMS_AND_TOOLS();
  ASSERT_FALSE(SlowZip().empty()) << "Info-ZIP zip made no fixture";
  struct Way {
    const char* name;
    LineKind line;
    void (*end)(LiveCaller&);
  } ways[] = {
      {"the terminal hangs up", LineKind::kPty, [](LiveCaller& c) { c.HangUp(); }},
      {"the socket closes", LineKind::kSocket, [](LiveCaller& c) { c.HangUp(); }},
      {"the board's SIGHUP, the line left open", LineKind::kSocket,
       [](LiveCaller& c) { c.Signal(SIGHUP); }},
      {"the board's SIGTERM", LineKind::kSocket, [](LiveCaller& c) { c.Signal(SIGTERM); }},
  };
  struct Point {
    const char* letter;
    const char* working;  // the program caught writing
    const char* where;    // below this directory of the board
  } points[] = {{"S", "pkunzip", "_$LHTMP/"}, {"L", "lharc", "FILES/"}};
  for (const Way& way : ways) {
    for (const Point& point : points) {
      SCOPED_TRACE(std::string(way.name) + ", " + point.working + " at work");
      FilesBoard board;
      board.Write("FILES/GAMES.ZIP", SlowZip());
      RunOptions options;
      options.args = {"/r"};
      {
        LiveCaller caller(board, way.line, options);
        caller.Type(std::string(point.letter) + "\r\nGAMES\r\n");
        ASSERT_TRUE(CaughtAtWork(caller, point.working, board.Path(point.where)))
            << point.working << " never seen at work: " << caller.screen();
        way.end(caller);
        RunResult r = caller.Finish();
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(caller.Leftovers(), std::vector<std::string>{});
      }
      ExpectNothingLeftOver(board);
      ExpectTheNextCallersE(board);
    }
  }
}

// A caller who hangs up while another node holds the drive's work lock: the
// wait ends as every other wait does, and nothing is made or listed.
TEST(WhatOutlivesACallTest, AHangUpWhileWaitingForTheWorkLockMakesNothing) {
  NEED_PROGRAMS_AND_TOOLS();
  for (LineKind kind : {LineKind::kPty, LineKind::kSocket}) {
    for (const char* letter : {"S", "E"}) {
      SCOPED_TRACE(std::string(LineName(kind)) + ", " + letter);
      FilesBoard board;
      ASSERT_TRUE(MakeInfoZip(board, "FILES/GAMES.ZIP", InfoZipMembers()));
      // Another node at work on the drive.
      const int lock = open(board.Path("_$LHTMP.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      struct flock whole = {};
      whole.l_type = F_WRLCK;
      whole.l_whence = SEEK_SET;
      ASSERT_EQ(fcntl(lock, F_OFD_SETLK, &whole), 0);
      RunOptions options;
      options.args = {"/r"};
      LiveCaller caller(board, kind, options);
      caller.Type(std::string(letter) + "\r\nGAMES\r\n");
      ASSERT_TRUE(
          caller.WaitFor(std::string(letter) == "E" ? "please hold...\r\n" : "Patience..\r\n"))
          << caller.screen();
      usleep(300 * 1000);
      caller.HangUp();
      // Ends while the other node still holds the lock.
      RunResult r = caller.Finish(20);
      EXPECT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_code, 0);
      close(lock);
      EXPECT_FALSE(board.Exists("_$LHTMP"));
      EXPECT_EQ(board.Exists("KILLARCS.BAT") ? board.Read("KILLARCS.BAT") : "", "");
      EXPECT_EQ(board.List("FILES"), std::vector<std::string>{"GAMES.ZIP"});
    }
  }
}

// quarlo --check tells a stale work directory from one a door works in.
TEST(WhatOutlivesACallTest, TheSetUpCheckReportsAStaleWorkDirectory) {
  FilesBoard board;
  board.Write("_$LHTMP/MEMBER.TXT", "left by a door that was killed");
  RunOptions options;
  options.args = {"--check"};
  RunResult r = board.RunDoor(options);
  EXPECT_NE(r.out.find("warning  \\_$LHTMP (" + board.Path("_$LHTMP") +
                       ") is stale: no door works in it"),
            std::string::npos)
      << r.out;
  const int lock = open(board.Path("_$LHTMP.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(lock, F_OFD_SETLK, &whole), 0);
  r = board.RunDoor(options);
  EXPECT_NE(
      r.out.find("ok       \\_$LHTMP (" + board.Path("_$LHTMP") + ") is in use by a conversion"),
      std::string::npos)
      << r.out;
  close(lock);
}

// A door killed outright (SIGKILL) settles nothing: its work directory is
// stale, and the archive it had begun has its line but no record. The next
// caller's E clears the directory and the nightly event knows the archive
// from the note the door kept while its line was pending: it goes, with its
// line.
TEST(WhatOutlivesACallTest, ADoorKilledInTheMiddleOfAConversion) {
  NEED_PROGRAMS_AND_TOOLS();
  ASSERT_FALSE(SlowZip().empty()) << "Info-ZIP zip made no fixture";
  struct Point {
    const char* letter;
    const char* working;
    const char* where;
  } points[] = {{"S", "pkunzip", "_$LHTMP/"}, {"P", "pak", "FILES/"}, {"L", "lharc", "FILES/"}};
  for (const Point& point : points) {
    SCOPED_TRACE(std::string(point.working) + " at work");
    FilesBoard board;
    board.Write("FILES/GAMES.ZIP", SlowZip());
    RunOptions options;
    options.args = {"/r"};
    {
      LiveCaller caller(board, LineKind::kSocket, options);
      caller.Type(std::string(point.letter) + "\r\nGAMES\r\n");
      ASSERT_TRUE(CaughtAtWork(caller, point.working, board.Path(point.where)))
          << point.working << " never seen at work: " << caller.screen();
      caller.Signal(SIGKILL);
      caller.Finish();
      EXPECT_EQ(caller.Leftovers(), std::vector<std::string>{});
    }
    // Its line stays till the night (a line for no file vouches for none).
    const Choice& e = Choices()[3];
    RunResult next = board.Convert(e, "GAMES");
    EXPECT_EQ(next.out.find("Runtime error"), std::string::npos) << next.out;
    EXPECT_NE(next.out.find(CompletionLine(e, "GAMES")), std::string::npos) << next.out;
    EXPECT_FALSE(board.Exists("_$LHTMP"));
    RunResult night = board.Run(BuildDir() + "/quarlo-nightly", RunOptions{});
    EXPECT_EQ(night.exit_code, 0) << night.out;
    EXPECT_EQ(board.List("FILES"), std::vector<std::string>{"GAMES.ZIP"}) << night.out;
    EXPECT_EQ(board.Read("KILLARCS.BAT"), "");
    EXPECT_EQ(board.Read(".KILLARCS.MADE"), "OLDER LINES 0\r\n");
  }
}

}  // namespace
}  // namespace quarlo_test
