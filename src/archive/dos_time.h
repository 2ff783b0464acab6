// A host file's modification time as the DOS date and time an archive
// member carries: local time, two-second steps, 1980 to 2107.
#pragma once

#include <cstdint>

namespace archive {

struct DosStamp {
  uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
  uint16_t time = 0;  // hour << 11 | minute << 5 | second / 2
};

// Times before 1980 become 1980-01-01 00:00:00, times after 2107 the last
// second DOS can hold; an odd second is rounded down.
DosStamp DosStampOf(int64_t unix_seconds);

}  // namespace archive
