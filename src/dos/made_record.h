// What the door made: for each file a conversion put in an area, its size
// and the time of its last change when the door had made it, kept beside
// the cleanup list in a file the sysop need not look at. A file of that name
// is the door's own only while it is still that file: an upload that
// replaced it is not, and is neither converted over nor deleted at night.
//
// One line a file: the size, a blank, the time in nanoseconds, a blank and
// the DOS path as its DEL line names it, then CR LF. A later line for the
// same path (in any case of letters) replaces an earlier one.
#pragma once

#include <cstdint>
#include <string_view>

namespace dos {

inline constexpr const char* kMadeRecordName = ".KILLARCS.MADE";

// The line without its line end into `out`; its length, or 0 when it does
// not fit.
int FormatMadeRecord(int64_t size, int64_t modified, std::string_view name, char* out,
                     int capacity);

// Reads a line (without its line end); false when it is no record.
bool ParseMadeRecord(std::string_view line, int64_t* size, int64_t* modified,
                     std::string_view* name);

}  // namespace dos
