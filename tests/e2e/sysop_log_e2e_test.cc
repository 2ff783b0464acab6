// The sysop's log (QUARLO_LOG): a line for each stop and each end of a call
// the sysop must know about, appended with the time and the node's drop
// file, and nothing of it on standard error or the caller's line.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <regex>
#include <string>

#include "e2e/door_e2e.h"
#include "support/live_caller.h"

namespace quarlo_test {
namespace {

constexpr char kEarlier[] = "2026-12-31 23:59:59 - an earlier line\n";

// The log as the door left it: the earlier line kept, then the door's lines
// with their stamp taken off ("@" stands for the board's host directory).
// Fails when a line lacks the time or the node's drop file.
std::string LinesAfterEarlier(const ScratchBoard& board) {
  const std::string log = board.Read("log/quarlo.log");
  EXPECT_EQ(log.rfind(kEarlier, 0), 0u) << "the earlier line was not kept: " << log;
  const std::string root = RealPath(board.root());
  const std::regex stamp("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d " + root +
                         "/DORINFO1\\.DEF (.*)$");
  std::string lines;
  size_t at = log.find('\n') + 1;
  while (at < log.size()) {
    const size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end - at);
    std::smatch m;
    if (std::regex_match(line, m, stamp)) {
      lines += ReplaceAll(m[1].str(), root, "@") + "\n";
    } else {
      ADD_FAILURE() << "a line without its time and drop file: " << line;
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

RunOptions LoggedRun(const ScratchBoard& board, const std::string& option) {
  board.MakeDir("log");
  board.Write("log/quarlo.log", kEarlier);
  RunOptions options;
  options.args = {option};
  options.env = {{"QUARLO_LOG", board.Path("log/quarlo.log")}};
  return options;
}

TEST(SysopLogTest, EachStopHasItsLineInTheLogAndNoneOnStandardError) {
  struct Case {
    const char* name;
    void (*spoil)(EchoBoard&);
    const char* option;
    std::string keys;
    int exit_code;
    std::string logged;  // "@" stands for the board's host directory
  } cases[] = {
      {"the control file is missing",
       [](EchoBoard& b) { std::remove(b.Path("VEDEZIDA.CTL").c_str()); }, "/r", "v\r\nGAMES\r\n", 1,
       "quarlo: VEDEZIDA.CTL (@/VEDEZIDA.CTL): file not found: the caller was told to inform the "
       "sysop; exit status 1\n"},
      {"an area without FILES.BBS", [](EchoBoard&) {}, "/q", "f\r\n1\r\n", 1,
       "quarlo: MISSING C:\\FILES\\GAMES\\FILES.BBS (@/FILES/GAMES/FILES.BBS): file not found: F "
       "on this area ends the door; exit status 1\n"},
      {"the work directory cannot be entered",
       [](EchoBoard& b) { b.Write("_$LHTMP", "a file where the directory goes"); }, "/r",
       "s\r\nGAMES\r\n", 1,
       "quarlo: the work directory \\_$LHTMP (@/_$LHTMP) cannot be entered: path not found; exit "
       "status 1\n"},
      {"no COMMAND.COM", [](EchoBoard& b) { std::remove(b.Path("COMMAND.COM").c_str()); }, "/r",
       "v\r\nGAMES\r\n\r\nq\r\n", 0,
       "quarlo: could not start @/COMMAND.COM: No such file or directory\n"},
      {"a COMMAND.COM that is no program",
       [](EchoBoard& b) { chmod(b.Path("COMMAND.COM").c_str(), 0644); }, "/r",
       "v\r\nGAMES\r\n\r\nq\r\n", 0, "quarlo: could not start @/COMMAND.COM: Permission denied\n"},
      // The report for the caller's 000A:0010 names the file it could not
      // append to, as every other report does.
      {"KILLARCS.BAT cannot be opened", [](EchoBoard& b) { b.MakeDir("KILLARCS.BAT"); }, "/r",
       "s\r\nGAMES\r\n", 5,
       "quarlo: runtime error 005 at 000A:0010: access denied: appending to KILLARCS.BAT in @\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EchoBoard board;
    c.spoil(board);
    RunOptions options = LoggedRun(board, c.option);
    options.input = c.keys;
    RunResult r = board.RunDoor(options);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(LinesAfterEarlier(board), c.logged);
    EXPECT_EQ(r.out.find(board.root()), std::string::npos) << "a host path reached the caller";
  }
}

// The ends of a call that leave no report: a caller gone silent, and a
// hang-up while a program worked for the caller (what it made may be half
// done).
TEST(SysopLogTest, TheIdleLimitAndAHangUpAtWorkHaveTheirLines) {
  {
    SCOPED_TRACE("the idle limit");
    DoorBoard board(0, 10);
    RunOptions options = LoggedRun(board, "/q");
    options.env.push_back({"QUARLO_IDLE_MINUTES", "0.02"});
    LiveCaller caller(board, LineKind::kPty, options);
    ASSERT_TRUE(caller.WaitFor(" Choice: ")) << caller.screen();
    RunResult r = caller.Finish(30);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(LinesAfterEarlier(board),
              "quarlo: no key from the caller for 0.02 minutes (QUARLO_IDLE_MINUTES): the call "
              "counts as ended\n");
  }
  {
    SCOPED_TRACE("a hang-up while a program works");
    EchoBoard board("exec sleep 60");
    RunOptions options = LoggedRun(board, "/r");
    LiveCaller caller(board, LineKind::kPty, options);
    caller.Type("v\rGAMES\r");
    ASSERT_TRUE(caller.WaitFor("GAMES\\GAMES>\r\n")) << caller.screen();
    caller.HangUp();
    caller.Finish(30);
    EXPECT_EQ(LinesAfterEarlier(board),
              "quarlo: the call ended while @/COMMAND.COM ran \"/C PKZIP -V "
              "C:\\FILES\\GAMES\\GAMES\"; it was ended too\n");
  }
}

}  // namespace
}  // namespace quarlo_test
