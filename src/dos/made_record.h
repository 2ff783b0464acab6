// What the door made: for each file a conversion put in an area, its size
// and the time of its last change when the door had made it, kept beside
// the cleanup list in a file the sysop need not look at. A file of that name
// is the door's own only while it is still that file: an upload that
// replaced it is not, and is neither converted over nor deleted at night.
//
// One line a file: the size, a blank, the time in nanoseconds, a blank and
// the DOS path as its DEL line names it, then CR LF. A later line for the
// same path (in any case of letters) replaces an earlier one.
//
// The file's first line, "OLDER LINES " and a count, says how many lines
// at the top of KILLARCS.BAT are older than any record: doors before the
// records wrote them, and they are carried out as those doors' DEL did. A
// door writes it when it makes the file, before its own line; the nightly
// event writes it anew when it cuts the list. With no record file at all,
// every line of the list is older than any record.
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

// A door's note, while its line is pending, of what the file was before
// its work: "PENDING NEW " and the path when there was none, else
// "PENDING ", the size, the time and the path. A note the nightly event
// finds under the work lock is a killed door's: a file changed since is
// that door's work. Into `out` without its line end; 0 when it does not fit.
int FormatPendingRecord(bool existed, int64_t size, int64_t modified, std::string_view name,
                        char* out, int capacity);
bool ParsePendingRecord(std::string_view line, bool* existed, int64_t* size, int64_t* modified,
                        std::string_view* name);

// The first line of a record file, without its line end into `out`; its
// length, or 0 when it does not fit.
int FormatOlderLines(int count, char* out, int capacity);

// Reads a first line; false when it is none (a file without one counts no
// older lines).
bool ParseOlderLines(std::string_view line, int* count);

// Counts the lines of KILLARCS.BAT as the nightly event reads them: up to
// an end-of-file mark, ended by CR LF, CR or LF, the last one also without.
class ListLineCounter {
 public:
  void Feed(const uint8_t* bytes, int size);
  int Count() const { return lines_ + (in_line_ ? 1 : 0); }

 private:
  int lines_ = 0;
  bool in_line_ = false;
  bool after_cr_ = false;
  bool ended_ = false;
};

}  // namespace dos
