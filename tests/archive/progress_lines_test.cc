/*
 * Pins the exact text and padding of the archiver's progress lines, and the percentage saved that
 * ends them.
 */
#include "archive/programs/progress_lines.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressLinesTest, Lines) {
  EXPECT_EQ(archive::RatioPercent(8, 5), 38);  // 37.5 rounds away from zero
  EXPECT_EQ(archive::AddedLine("LONGFI~1.TXT", 12345, 4567, "Crunched"),
            "Adding: LONGFI~1.TXT      12345 -> 4567       Crunched    63%");
  // The ESC byte in a name must show as a question mark.
  EXPECT_EQ(archive::AddedLine("BAD\x1b[2J", 1, 1, "Stored"),
            "Adding: BAD?[2J               1 -> 1          Stored       0%");
  EXPECT_EQ(archive::TotalLine(1, 10, 10),
            "Total:  1 file               10 -> 10                      0%");
  // With nothing added there is no size to divide by.
  EXPECT_EQ(archive::TotalLine(3, 0, 0),
            "Total:  3 files               0 -> 0                       0%");
}

}  // namespace
