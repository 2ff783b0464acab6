// KILLARCS.BAT and the work directory when several doors share one board.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/door_e2e.h"

namespace quarlo_test {
namespace {

// Starts copies of a driver program on one board and judges them by what they leave in its files.
// Append runs one process that adds `count` equal DEL lines to KILLARCS.BAT; the work directory
// test has each process log its coming and going. The threads only let the processes run side by
// side. Each stores its result in its own slot of a vector sized beforehand, and the results are
// read after all threads are joined.
std::string Driver() { return BuildDir() + "/door_actions_driver"; }

RunResult Append(const ScratchBoard& board, const std::string& area, const std::string& name,
                 const std::string& ext, int count) {
  RunOptions options;
  options.args = {"append", area, name, ext, std::to_string(count)};
  return board.Run(Driver(), options);
}

TEST(CleanupListTest, CreatedWhenMissingThenAppendedAfterAnEndOfFileMark) {
  ScratchBoard board;
  RunResult r = Append(board, "C:\\FILES\\", "games", ".ARC", 1);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(board.Read("KILLARCS.BAT"), "DEL C:\\FILES\\games.ARC\r\n");

  // The mark must give way to the new lines, not stay in front of them. A count of 2 also shows
  // that equal lines are kept twice.
  board.Write("KILLARCS.BAT", "DEL C:\\OLD.ARC\r\n\x1a");
  Append(board, "C:\\FILES\\", "GAMES", ".EXE", 2);
  EXPECT_EQ(board.Read("KILLARCS.BAT"),
            "DEL C:\\OLD.ARC\r\nDEL C:\\FILES\\GAMES.EXE\r\nDEL C:\\FILES\\GAMES.EXE\r\n");
}

TEST(CleanupListTest, EightDoorsAppendingAtOnceLoseNoLine) {
  ScratchBoard board;
  const int kDoors = 8, kLines = 40;
  std::vector<std::thread> doors;
  std::vector<RunResult> results(kDoors);
  for (int d = 0; d < kDoors; ++d) {
    doors.emplace_back([&, d] {
      // A long area path, so that a line takes more than one write.
      std::string area = "C:\\FILES\\" + std::string(100, static_cast<char>('A' + d)) + "\\";
      // One line comes to 125 bytes: 13 for "DEL C:\FILES\", 100 letters, a backslash, "NODE0.PAK"
      // and the line end.
      results[d] = Append(board, area, "NODE" + std::to_string(d), ".PAK", kLines);
    });
  }
  for (std::thread& t : doors) t.join();
  for (const RunResult& r : results) EXPECT_EQ(r.exit_code, 0) << r.err;

  std::istringstream in(board.Read("KILLARCS.BAT"));
  std::vector<int> per_door(kDoors);
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    ASSERT_EQ(line.back(), '\r');
    // Index 13 is the first letter after "DEL C:\FILES\", so 'C' means door 2. The doors' lines
    // may come in any order, but each must be whole.
    int d = line[13] - 'A';
    ASSERT_TRUE(d >= 0 && d < kDoors) << line;
    std::string expected = "DEL C:\\FILES\\" + std::string(100, static_cast<char>('A' + d)) +
                           "\\NODE" + std::to_string(d) + ".PAK\r";
    ASSERT_EQ(line, expected);
    ++per_door[d];
  }
  EXPECT_EQ(lines, kDoors * kLines);
  for (int n : per_door) EXPECT_EQ(n, kLines);
}

TEST(WorkDirTest, OneConversionAtATimeOnADrive) {
  ScratchBoard board;
  const int kDoors = 4;
  std::vector<std::thread> doors;
  std::vector<RunResult> results(kDoors);
  for (int d = 0; d < kDoors; ++d) {
    doors.emplace_back([&, d] {
      RunOptions options;
      options.args = {"hold-workdir", "150", board.Path("events.log")};
      results[d] = board.Run(Driver(), options);
    });
  }
  for (std::thread& t : doors) t.join();
  for (const RunResult& r : results) EXPECT_EQ(r.exit_code, 0) << r.err;

  // Each door made a fresh directory (no "already exists") and left before
  // the next one came in.
  std::istringstream log(board.Read("events.log"));
  std::vector<std::string> events;
  for (std::string line; std::getline(log, line);) events.push_back(line);
  // The loop below reads events in pairs, so the count must be right first: 8 for four doors.
  ASSERT_EQ(events.size(), 2u * kDoors);
  for (int i = 0; i < kDoors; ++i) {
    std::string in = events[2 * i], out = events[2 * i + 1];
    ASSERT_EQ(in.substr(0, 3), "in ") << in;
    EXPECT_EQ(in.substr(in.size() - 2), " 0") << "MakeDir found the directory: " << in;
    // Takes off "in " in front and " 0" behind: "in 4242 0" has 9 characters, and the 4 from index
    // 3 are "4242". Had two doors overlapped, the next event would not be this pid's "out".
    std::string pid = in.substr(3, in.size() - 5);
    EXPECT_EQ(out, "out " + pid);
  }
  EXPECT_FALSE(board.Exists("_$LHTMP"));
}

}  // namespace
}  // namespace quarlo_test
