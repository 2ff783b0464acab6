// The door's resources over a long session and large board files, read
// from /proc while it runs: its memory stays flat, it holds no more
// descriptors at the thousandth visit than at the fifth, and no process it
// started is left behind. (The big cases, a million areas and a 100 MB
// FILES.BBS, are in bench/bounds.sh.)
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/door_e2e.h"
#include "support/live_caller.h"

namespace quarlo_test {
namespace {

// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM").
long StatusKb(pid_t pid, const std::string& field) {
  std::string status = ReadHostFile("/proc/" + std::to_string(pid) + "/status");
  size_t at = status.find(field + ":");
  return at == std::string::npos ? -1 : std::stol(status.substr(at + field.size() + 1));
}

int OpenDescriptors(pid_t pid) {
  int n = 0;
  DIR* fds = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
  if (fds == nullptr) return -1;
  while (dirent* e = readdir(fds)) n += e->d_name[0] != '.';
  closedir(fds);
  return n;
}

// The processes whose parent is `pid`, zombies included.
int Children(pid_t pid) {
  int n = 0;
  DIR* proc = opendir("/proc");
  while (dirent* e = proc ? readdir(proc) : nullptr) {
    std::string stat = ReadHostFile(std::string("/proc/") + e->d_name + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == pid) ++n;
  }
  if (proc) closedir(proc);
  return n;
}

struct Sample {
  long rss_kb;
  int descriptors;
  int children;
};

Sample Take(const LiveCaller& caller) {
  return {StatusKb(caller.pid(), "VmRSS"), OpenDescriptors(caller.pid()), Children(caller.pid())};
}

TEST(ResourceBoundsTest, AThousandVisitsLeaveTheDoorAsItWasAfterFive) {
  // Each cycle: V, a name in no area, F, and S (the stand-in interpreter
  // runs each command), so that the streams, the locks, the work directory
  // and the programs are all used 250 times.
  EchoBoard board;
  board.Write("FILES/GAMES/FILES.BBS", "GAMES.ZIP  Some games\r\n");
  const std::string cycle = "v\rGAMES\r\rv\rNONE\r\rf\r1\ry\r\rs\rGAMES\r\r";
  RunOptions options;
  options.args = {"/q"};
  LiveCaller caller(board, LineKind::kSocket, options);
  auto visits = [&](int cycles) {
    for (int i = 0; i < cycles; ++i) {
      caller.Type(cycle);
      // The menu after S's pause: the cycle is done.
      ASSERT_TRUE(caller.WaitFor("Press [ENTER] to continue")) << caller.screen().size();
      ASSERT_TRUE(caller.WaitFor(" Choice: "));
    }
  };
  visits(5);
  const Sample early = Take(caller);
  visits(245);
  const Sample late = Take(caller);
  caller.Type("q\r");
  RunResult r = caller.Finish();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Count(board.Read("KILLARCS.BAT"), "\r\n"), 250);
  EXPECT_EQ(late.descriptors, early.descriptors);
  EXPECT_EQ(late.children, 0);
  EXPECT_EQ(early.children, 0);
  EXPECT_LE(late.rss_kb - early.rss_kb, 64) << early.rss_kb << " kB after 20 visits";
  EXPECT_EQ(caller.Leftovers(), std::vector<std::string>{});
}

TEST(ResourceBoundsTest, AHugeControlFileLineAndManyAreasTakeNoMoreMemory) {
  // A control file whose first line is 10 MB long, then 20,000 areas: the
  // door's peak memory is that of a board of one area.
  auto peak_after = [](const std::string& control, const std::string& keys,
                       const std::string& last_text) {
    EchoBoard board;
    board.Write("VEDEZIDA.CTL", control);
    RunOptions options;
    options.args = {"/q"};
    LiveCaller caller(board, LineKind::kSocket, options);
    caller.Type(keys);
    EXPECT_TRUE(caller.WaitFor(last_text, 240));
    long peak = StatusKb(caller.pid(), "VmHWM");
    caller.Type("\rq\r");
    RunResult r = caller.Finish();
    EXPECT_EQ(r.exit_code, 0);
    return peak;
  };
  const std::string one_area = "C:\\FILES\\GAMES 0 Games\r\n";
  std::string many = "C:\\" + std::string(10 << 20, 'A') + " 0 Long\r\n";
  for (int i = 0; i < 20000; ++i) many += "C:\\FILES\\GAMES 0 Games\r\n";
  const long small = peak_after(one_area, "v\rNONE\r", "Press [ENTER] ");
  const long large = peak_after(many, "v\rNONE\r", "Press [ENTER] ");
  EXPECT_LE(large - small, 256) << small << " kB against " << large << " kB";
}

}  // namespace
}  // namespace quarlo_test
