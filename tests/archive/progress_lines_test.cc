#include <gtest/gtest.h>

#include "archive/progress_lines.h"

namespace {

TEST(ProgressLinesTest, SavedPercent) {
  EXPECT_EQ(archive::SavedPercent(0, 0), 0);
  EXPECT_EQ(archive::SavedPercent(200, 100), 50);
  EXPECT_EQ(archive::SavedPercent(1000, 1), 99);  // never 100 while bytes are left
  EXPECT_EQ(archive::SavedPercent(100, 110), -10);
  EXPECT_EQ(archive::SavedPercent(8, 5), 38);  // 37.5 rounds up
}

TEST(ProgressLinesTest, Lines) {
  EXPECT_EQ(archive::AddedLine("LONGFI~1.TXT", 12345, 4567, "Crunched"),
            "Adding: LONGFI~1.TXT      12345 -> 4567       Crunched    63%");
  EXPECT_EQ(archive::AddedLine("BAD\x1b[2J", 1, 1, "Stored"),
            "Adding: BAD?[2J               1 -> 1          Stored       0%");
  EXPECT_EQ(archive::TotalLine(1, 10, 10), "Total:  1 file               10 -> 10                      0%");
  EXPECT_EQ(archive::TotalLine(3, 0, 0), "Total:  3 files               0 -> 0                       0%");
}

}  // namespace
