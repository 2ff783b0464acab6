/*
 * Turns the door's records into text lines and back, and counts the lines of a list fed in pieces.
 * The formatters write into the caller's buffer, add no line end or NUL, and return 0 when the
 * room is too small. The parsers undo them by peeling a fixed lead or a number and its blank off
 * the front of a view, so a parsed name points into the caller's line and lives no longer than it.
 * Pending records wrap the plain record, sharing its number and name layout.
 */
#include "dos/made_record.h"

namespace dos {

namespace {

constexpr char kOlderLines[] = "OLDER LINES ";
constexpr std::string_view kPending = "PENDING ";
constexpr std::string_view kNew = "NEW ";
constexpr size_t kOlderLinesLength = sizeof kOlderLines - 1;

// Digits come out lowest first, so they are gathered in a local array and copied reversed; a
// negative value is written as 0. Nothing reaches `out` when the digits do not fit.
int PutNumber(int64_t value, char* out, int capacity) {
  char digits[24];
  int n = 0;
  uint64_t v = value < 0 ? 0 : static_cast<uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (n > capacity) return -1;
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

// Needs at least one digit and then a blank, which is taken too; on failure `text` stays where it
// was.
bool TakeNumber(std::string_view* text, int64_t* value) {
  int64_t v = 0;
  size_t i = 0;
  while (i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9' && i < 19) {
    v = v * 10 + ((*text)[i] - '0');
    ++i;
  }
  if (i == 0 || i >= text->size() || (*text)[i] != ' ') return false;
  *value = v;
  text->remove_prefix(i + 1);
  return true;
}

}  // namespace

int FormatMadeRecord(int64_t size, int64_t modified, std::string_view name, char* out,
                     int capacity) {
  int at = 0;
  for (int64_t number : {size, modified}) {
    // One byte is held back for the blank that follows the number.
    const int n = PutNumber(number, out + at, capacity - at - 1);
    if (n < 0) return 0;
    at += n;
    out[at++] = ' ';
  }
  if (name.size() > static_cast<size_t>(capacity - at)) return 0;
  for (char c : name) out[at++] = c;
  return at;
}

bool ParseMadeRecord(std::string_view line, int64_t* size, int64_t* modified,
                     std::string_view* name) {
  // The name is all that is left, so it may hold blanks itself. A failure may come after *size was
  // already set.
  if (!TakeNumber(&line, size) || !TakeNumber(&line, modified) || line.empty()) return false;
  *name = line;
  return true;
}

int FormatPendingRecord(bool existed, int64_t size, int64_t modified, std::string_view name,
                        char* out, int capacity) {
  const std::string_view lead = existed ? kPending : std::string_view("PENDING NEW ");
  if (capacity < static_cast<int>(lead.size())) return 0;
  for (size_t i = 0; i < lead.size(); ++i) out[i] = lead[i];
  const int at = static_cast<int>(lead.size());
  if (!existed) {
    if (name.empty() || name.size() > static_cast<size_t>(capacity - at)) return 0;
    for (size_t i = 0; i < name.size(); ++i) out[at + static_cast<int>(i)] = name[i];
    return at + static_cast<int>(name.size());
  }
  const int n = FormatMadeRecord(size, modified, name, out + at, capacity - at);
  return n == 0 ? 0 : at + n;
}

bool ParsePendingRecord(std::string_view line, bool* existed, int64_t* size, int64_t* modified,
                        std::string_view* name) {
  if (line.substr(0, kPending.size()) != kPending) return false;
  line.remove_prefix(kPending.size());
  // A size starts with a digit, so "NEW " cannot be mistaken for one.
  if (line.substr(0, kNew.size()) == kNew) {
    line.remove_prefix(kNew.size());
    if (line.empty()) return false;
    *existed = false;
    *size = 0;
    *modified = 0;
    *name = line;
    return true;
  }
  *existed = true;
  return ParseMadeRecord(line, size, modified, name);
}

int FormatOlderLines(int count, char* out, int capacity) {
  if (capacity < static_cast<int>(kOlderLinesLength)) return 0;
  for (size_t i = 0; i < kOlderLinesLength; ++i) out[i] = kOlderLines[i];
  const int at = static_cast<int>(kOlderLinesLength);
  const int n = PutNumber(count, out + at, capacity - at);
  return n < 0 ? 0 : at + n;
}

bool ParseOlderLines(std::string_view line, int* count) {
  if (line.substr(0, kOlderLinesLength) != kOlderLines) return false;
  line.remove_prefix(kOlderLinesLength);
  // Nine digits reach 999999999 at most, which fits a 32-bit int.
  if (line.empty() || line.size() > 9) return false;
  int n = 0;
  for (char c : line) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *count = n;
  return true;
}

// State carries over between calls, so a CR LF split across two pieces still counts once. "A", CR,
// LF, "B" gives lines_ 1 with in_line_ set, and Count() returns 2.
void ListLineCounter::Feed(const uint8_t* bytes, int size) {
  for (int i = 0; i < size && !ended_; ++i) {
    const uint8_t c = bytes[i];
    if (c == 0x1A) {
      ended_ = true;
    } else if (c == '\n' && after_cr_) {
      after_cr_ = false;  // the rest of a CR LF
    } else if (c == '\n' || c == '\r') {
      ++lines_;
      in_line_ = false;
      after_cr_ = c == '\r';
    } else {
      in_line_ = true;
      after_cr_ = false;
    }
  }
}

}  // namespace dos
