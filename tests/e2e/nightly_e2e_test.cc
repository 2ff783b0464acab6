// quarlo-nightly, the board's nightly event: each door directory's
// KILLARCS.BAT carried out line by line under the locks the doors take,
// logged, and cut down to the lines it could not carry out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "e2e/door_e2e.h"
#include "support/scratch_board.h"

namespace quarlo_test {
namespace {

std::string Nightly() { return BuildDir() + "/quarlo-nightly"; }

// Takes the whole-file lock a door takes (an open-file-description lock).
int LockLikeADoor(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &whole), 0);
  return fd;
}

TEST(NightlyTest, CarriesOutEachListAndLogsWhatEachLineDid) {
  ScratchBoard board;
  board.MakeDir("NODE1");
  board.Write("FILES/GAMES/GAMES.ARC", "made by the door");
  RecordAsMade(board, "FILES/GAMES/GAMES.ARC", "C:\\FILES\\GAMES\\GAMES.ARC", "NODE1");
  board.Write("FILES/GAMES/GAMES.EXE", "the door's");
  RecordAsMade(board, "FILES/GAMES/GAMES.EXE", "C:\\FILES\\GAMES\\GAMES.EXE", "NODE1");
  board.Write("FILES/GAMES/GAMES.EXE", "an upload that replaced it");
  board.Write("FILES/UTILS/TOOLS.LZH", "x");
  RecordAsMade(board, "FILES/UTILS/TOOLS.LZH", "C:\\FILES\\UTILS\\TOOLS.LZH", "NODE2");
  board.Write("NODE1/KILLARCS.BAT",
              "DEL C:\\FILES\\GAMES\\GAMES.ARC\r\n"
              "DEL C:\\FILES\\GAMES\\OLD.PAK\r\n"
              "del c:\\files\\games\\games.arc\r\n"
              "DEL C:\\FILES\\GAMES\\GAMES.EXE\r\n"
              "DEL D:\\UPLOADS\\NEW.ARC\r\n"
              "REM the sysop's note\r\n"
              "COPY A B\r\n");
  board.Write("NODE2/KILLARCS.BAT", "DEL C:\\FILES\\UTILS\\TOOLS.LZH\r\n\x1A");
  RunOptions options;
  options.args = {"NODE1", board.Path("NODE2")};
  RunResult r = board.Run(Nightly(), options);
  // A line stays for the next night: the exit status says so.
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  const std::string node1 = "quarlo-nightly: " + board.root() + "/NODE1: ";
  const std::string node2 = "quarlo-nightly: " + board.root() + "/NODE2: ";
  EXPECT_EQ(r.out, node1 + "deleted C:\\FILES\\GAMES\\GAMES.ARC\n" + node1 +
                       "C:\\FILES\\GAMES\\OLD.PAK was already gone\n" + node1 +
                       "c:\\files\\games\\games.arc was listed again: deleted once\n" + node1 +
                       "C:\\FILES\\GAMES\\GAMES.EXE (" + board.Path("FILES/GAMES/GAMES.EXE") +
                       ") is not the file the door made (replaced or changed since): left in the "
                       "area\n" +
                       node1 +
                       "cannot delete D:\\UPLOADS\\NEW.ARC: drive D: is not mapped here (give the "
                       "event QUARLO_DRIVE_D as the doors have it); kept for the next night\n" +
                       node1 + "not a line the door writes, left in the list: COPY A B\n" + node2 +
                       "deleted C:\\FILES\\UTILS\\TOOLS.LZH\n");
  EXPECT_EQ(board.List("FILES/GAMES"), std::vector<std::string>{"GAMES.EXE"});
  EXPECT_EQ(board.Read("FILES/GAMES/GAMES.EXE"), "an upload that replaced it");
  EXPECT_EQ(board.List("FILES/UTILS"), std::vector<std::string>{});
  EXPECT_EQ(board.Read("NODE1/KILLARCS.BAT"), "DEL D:\\UPLOADS\\NEW.ARC\r\nCOPY A B\r\n");
  EXPECT_EQ(board.Read("NODE2/KILLARCS.BAT"), "");
  EXPECT_EQ(board.Read("NODE2/.KILLARCS.MADE"), "OLDER LINES 0\r\n");

  // With the drive given, the kept line is carried out the next night.
  board.Write("D/UPLOADS/NEW.ARC", "y");
  RecordAsMade(board, "D/UPLOADS/NEW.ARC", "D:\\UPLOADS\\NEW.ARC", "NODE1");
  options.args = {"NODE1", "NODE3"};
  options.env = {{"QUARLO_DRIVE_D", board.Path("D")}};
  r = board.Run(Nightly(), options);
  EXPECT_EQ(r.exit_code, 1);  // NODE3 is no directory
  EXPECT_EQ(r.out, node1 + "deleted D:\\UPLOADS\\NEW.ARC\n" + node1 +
                       "not a line the door writes, left in the list: COPY A B\n" +
                       "quarlo-nightly: " + board.root() + "/NODE3: cannot enter the directory\n");
  EXPECT_FALSE(board.Exists("D/UPLOADS/NEW.ARC"));
  EXPECT_EQ(board.Read("NODE1/KILLARCS.BAT"), "COPY A B\r\n");
}

// The interpreter reads no batch file over 16 MB; the event is not held to
// that.
TEST(NightlyTest, AListPastTheInterpretersLimitIsCarriedOutWhole) {
  ScratchBoard board;
  std::string list;
  const std::string note = "REM " + std::string(96, '-') + "\r\n";
  while (list.size() < (17u << 20)) list += note;
  board.Write("FILES/LAST.ARC", "x");
  RecordAsMade(board, "FILES/LAST.ARC", "C:\\FILES\\LAST.ARC");
  board.Write("KILLARCS.BAT", list + "DEL C:\\FILES\\LAST.ARC\r\n");
  RunResult r = board.Run(Nightly(), RunOptions{});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(board.Exists("FILES/LAST.ARC"));
  EXPECT_EQ(board.Read("KILLARCS.BAT"), "");
}

// A work directory met under the work lock is no door's: a killed door's.
TEST(NightlyTest, RemovesAStaleWorkDirectory) {
  ScratchBoard board;
  board.Write("_$LHTMP/MEMBER.TXT", "unpacked by a door that was killed");
  board.Write("_$LHTMP/SUB/DEEPER.TXT", "x");
  RunResult r = board.Run(Nightly(), RunOptions{});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(board.Exists("_$LHTMP"));
  EXPECT_NE(r.out.find("removed the stale work directory " + board.Path("_$LHTMP")),
            std::string::npos)
      << r.out;
}

// A door appending its line holds the list's lock: the event waits for it,
// so that the line is neither lost by the rewriting nor half-read.
TEST(NightlyTest, WaitsForTheLockADoorHolds) {
  ScratchBoard board;
  board.Write("FILES/A.ARC", "x");
  RecordAsMade(board, "FILES/A.ARC", "C:\\FILES\\A.ARC");
  board.Write("KILLARCS.BAT", "DEL C:\\FILES\\A.ARC\r\n");
  const int fd = LockLikeADoor(board.Path("KILLARCS.BAT"));
  ASSERT_GE(fd, 0);

  RunResult r;
  std::thread event([&] { r = board.Run(Nightly(), RunOptions{}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  // Still waiting: nothing deleted, the list as it was. The door appends.
  EXPECT_TRUE(board.Exists("FILES/A.ARC"));
  const char line[] = "DEL C:\\FILES\\B.ARC\r\n";
  board.Write("FILES/B.ARC", "y");
  RecordAsMade(board, "FILES/B.ARC", "C:\\FILES\\B.ARC");
  ASSERT_EQ(pwrite(fd, line, sizeof line - 1, lseek(fd, 0, SEEK_END)), (ssize_t)(sizeof line - 1));
  close(fd);
  event.join();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(board.Exists("FILES/A.ARC"));
  EXPECT_FALSE(board.Exists("FILES/B.ARC")) << "the line appended under the lock was run";
  EXPECT_EQ(board.Read("KILLARCS.BAT"), "");
}

// A conversion queued behind another node's holds no line yet: the event,
// which takes the work lock before it reads the list, cannot read and drop
// a line for work that has not run. Whichever of the two goes first, the
// list names the archive exactly when it is there.
TEST(NightlyTest, AConversionQueuedForTheWorkLockHasNoLineTheEventCouldDrop) {
  EchoBoard board;
  const int work_lock = LockLikeADoor(board.Path("_$LHTMP.LCK"));  // another node at work
  ASSERT_GE(work_lock, 0);
  RunResult door;
  std::thread node([&] { door = board.Door({"/r"}, "s\r\nGAMES\r\n\r\nq\r\n"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(board.Exists("KILLARCS.BAT") ? board.Read("KILLARCS.BAT") : "", "")
      << "a line for work still waiting for the lock";
  RunResult event;
  std::thread nightly([&] { event = board.Run(Nightly(), RunOptions{}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  close(work_lock);
  node.join();
  nightly.join();
  EXPECT_EQ(door.exit_code, 0) << door.out;
  EXPECT_EQ(event.exit_code, 0) << event.out;
  const bool there = board.Exists("FILES/GAMES/GAMES.ARC");
  EXPECT_EQ(board.Read("KILLARCS.BAT"), there ? "DEL C:\\FILES\\GAMES\\GAMES.ARC\r\n" : "")
      << event.out;
}

// A board that upgrades: the lines of a door that kept no record of what it
// made are carried out as that door's DEL did, through a night that keeps
// one of them, while the lines written since need their record.
TEST(NightlyTest, LinesFromBeforeTheRecordsAreCarriedOutAsBefore) {
  EchoBoard board;
  board.Write("FILES/GAMES/OLD.ARC", "made by the door before the upgrade");
  board.Write("D/UPLOADS/FAR.PAK", "made there too");
  board.Write("KILLARCS.BAT",
              "DEL C:\\FILES\\GAMES\\OLD.ARC\r\n"
              "DEL D:\\UPLOADS\\FAR.PAK\r\n");
  // The upgraded door's first conversion notes how many lines it found.
  RunResult door = board.Door({"/r"}, "s\r\nGAMES\r\n\r\nq\r\n");
  ASSERT_EQ(door.exit_code, 0) << door.out;
  ASSERT_EQ(board.Read("KILLARCS.BAT"),
            "DEL C:\\FILES\\GAMES\\OLD.ARC\r\nDEL D:\\UPLOADS\\FAR.PAK\r\n"
            "DEL C:\\FILES\\GAMES\\GAMES.ARC\r\n");
  ASSERT_TRUE(board.Exists("FILES/GAMES/GAMES.ARC"));
  // A file of an older line replaced since is not told from the old
  // door's own: the old DEL deleted it too.
  board.Write("FILES/GAMES/OLD.ARC", "uploaded over it");

  // The first night has no drive D: that older line stays, still older.
  RunResult night = board.Run(Nightly(), RunOptions{});
  EXPECT_EQ(night.exit_code, 1) << night.out;
  EXPECT_FALSE(board.Exists("FILES/GAMES/OLD.ARC")) << night.out;
  EXPECT_FALSE(board.Exists("FILES/GAMES/GAMES.ARC")) << night.out;
  EXPECT_EQ(board.Read("KILLARCS.BAT"), "DEL D:\\UPLOADS\\FAR.PAK\r\n");

  // Lines written since: only what the door recorded goes.
  door = board.Door({"/r"}, "s\r\nGAMES\r\n\r\nq\r\n");
  ASSERT_EQ(door.exit_code, 0) << door.out;
  board.Write("FILES/GAMES/GAMES.ARC", "an upload that replaced the door's");
  board.Write("FILES/GAMES/NEW.ARC", "never made by the door");
  board.Write("KILLARCS.BAT", board.Read("KILLARCS.BAT") + "DEL C:\\FILES\\GAMES\\NEW.ARC\r\n");
  RunOptions with_d;
  with_d.env = {{"QUARLO_DRIVE_D", board.Path("D")}};
  night = board.Run(Nightly(), with_d);
  EXPECT_EQ(night.exit_code, 0) << night.out;
  EXPECT_FALSE(board.Exists("D/UPLOADS/FAR.PAK")) << night.out;
  EXPECT_EQ(board.Read("FILES/GAMES/GAMES.ARC"), "an upload that replaced the door's");
  EXPECT_TRUE(board.Exists("FILES/GAMES/NEW.ARC")) << night.out;
  EXPECT_EQ(board.Read("KILLARCS.BAT"), "");
}

}  // namespace
}  // namespace quarlo_test
