/*
 * Checks the conversion of Unix seconds to DOS date and time fields, including the clamping at
 * both ends of the DOS range. The result depends on the process's TZ, so each change of it is
 * followed by tzset.
 */
#include "archive/dos_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

namespace {

TEST(DosTimeTest, LocalTimeInDosFields) {
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    int64_t unix_seconds;
    uint16_t date, time;
  };
  const Case cases[] = {
      // 2012-09-19 14:21:07 UTC: the odd second rounds down.
      {1348064467, (32 << 9) | (9 << 5) | 19, (14 << 11) | (21 << 5) | 3},
      {315532800, (0 << 9) | (1 << 5) | 1, 0},                                 // 1980-01-01
      {0, (0 << 9) | (1 << 5) | 1, 0},                                         // before DOS
      {4354819199, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},  // 2107-12-31
      {5000000000, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},  // after DOS
  };
  for (const Case& c : cases) {
    archive::DosStamp stamp = archive::DosStampOf(c.unix_seconds);
    EXPECT_EQ(stamp.date, c.date) << c.unix_seconds;
    EXPECT_EQ(stamp.time, c.time) << c.unix_seconds;
  }
  setenv("TZ", "EST5", 1);
  tzset();
  // The same instant five hours west of UTC: 14:21 becomes 9:21, and 7 seconds are still stored as
  // 3.
  EXPECT_EQ(archive::DosStampOf(1348064467).time, (9 << 11) | (21 << 5) | 3);
}

}  // namespace
