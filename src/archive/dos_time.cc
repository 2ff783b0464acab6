/*
 * Packs a local time into the DOS date and time words, clamping years outside the range of the
 * seven-bit year field.
 */
#include "archive/dos_time.h"

#include <ctime>

namespace archive {

DosStamp DosStampOf(int64_t unix_seconds) {
  DosStamp stamp;
  time_t when = static_cast<time_t>(unix_seconds);
  struct tm local = {};
  // tm_year counts from 1900, so 80 is 1980 and 207 is 2107.
  if (localtime_r(&when, &local) == nullptr || local.tm_year < 80) {
    stamp.date = (1 << 5) | 1;
    return stamp;
  }
  if (local.tm_year > 207) {
    stamp.date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    stamp.time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    return stamp;
  }
  stamp.date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                     local.tm_mday);
  // A leap second of 60 would halve to 30, so it is held at 29.
  stamp.time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                     (local.tm_sec > 59 ? 29 : local.tm_sec / 2));
  return stamp;
}

}  // namespace archive
