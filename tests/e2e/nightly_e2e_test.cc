// quarlo-nightly, the board's nightly event: each door directory's
// KILLARCS.BAT run through the board's interpreter, logged, and emptied,
// under the lock a door takes for its appends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/scratch_board.h"

namespace quarlo_test {
namespace {

std::string Nightly() { return BuildDir() + "/quarlo-nightly"; }

TEST(NightlyTest, RunsEachListEmptiesItAndLogsWhatWent) {
  ScratchBoard board;
  board.Write("FILES/GAMES/GAMES.ARC", "x");
  board.Write("FILES/GAMES/GAMES.EXE", "x");
  board.Write("FILES/UTILS/TOOLS.LZH", "x");
  board.Write("NODE1/KILLARCS.BAT",
              "DEL C:\\FILES\\GAMES\\GAMES.ARC\r\nDEL C:\\FILES\\GAMES\\OLD.PAK\r\n");
  board.Write("NODE2/KILLARCS.BAT", "DEL C:\\FILES\\UTILS\\TOOLS.LZH\r\n\x1A");
  RunOptions options;
  options.args = {"NODE1", board.Path("NODE2")};
  RunResult r = board.Run(Nightly(), options);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string node1 = board.root() + "/NODE1: ";
  const std::string node2 = board.root() + "/NODE2: ";
  EXPECT_EQ(r.out,
            "DEL C:\\FILES\\GAMES\\GAMES.ARC\r\n"
            "DEL C:\\FILES\\GAMES\\OLD.PAK\r\n"
            "File not found\r\n"
            "quarlo-nightly: " +
                node1 +
                "deleted C:\\FILES\\GAMES\\GAMES.ARC\n"
                "quarlo-nightly: " +
                node1 +
                "C:\\FILES\\GAMES\\OLD.PAK was already gone\n"
                "DEL C:\\FILES\\UTILS\\TOOLS.LZH\r\n"
                "quarlo-nightly: " +
                node2 + "deleted C:\\FILES\\UTILS\\TOOLS.LZH\n");
  EXPECT_EQ(board.List("FILES/GAMES"), std::vector<std::string>{"GAMES.EXE"});
  EXPECT_EQ(board.List("FILES/UTILS"), std::vector<std::string>{});
  EXPECT_EQ(board.Read("NODE1/KILLARCS.BAT"), "");
  EXPECT_EQ(board.Read("NODE2/KILLARCS.BAT"), "");

  // With nothing listed nothing runs; a directory that is not there fails.
  options.args = {"NODE1", "NODE3"};
  r = board.Run(Nightly(), options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "quarlo-nightly: " + node1 +
                       "nothing to delete\n"
                       "quarlo-nightly: " +
                       board.root() + "/NODE3: cannot enter the directory\n");
}

// A door appending its line holds the list's lock: the event waits for it,
// so that the line is neither lost by the emptying nor half-run.
TEST(NightlyTest, WaitsForTheLockADoorHolds) {
  ScratchBoard board;
  board.Write("FILES/A.ARC", "x");
  board.Write("KILLARCS.BAT", "DEL C:\\FILES\\A.ARC\r\n");
  // Close-on-exec, as a door opens it: the event must not hold it too.
  int fd = open(board.Path("KILLARCS.BAT").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &whole), 0);

  RunResult r;
  std::thread event([&] { r = board.Run(Nightly(), RunOptions{}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  // Still waiting: nothing deleted, the list as it was. The door appends.
  EXPECT_TRUE(board.Exists("FILES/A.ARC"));
  const char line[] = "DEL C:\\FILES\\B.ARC\r\n";
  board.Write("FILES/B.ARC", "y");
  ASSERT_EQ(pwrite(fd, line, sizeof line - 1, lseek(fd, 0, SEEK_END)), (ssize_t)(sizeof line - 1));
  close(fd);
  event.join();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(board.Exists("FILES/A.ARC"));
  EXPECT_FALSE(board.Exists("FILES/B.ARC")) << "the line appended under the lock was run";
  EXPECT_EQ(board.Read("KILLARCS.BAT"), "");
}

}  // namespace
}  // namespace quarlo_test
