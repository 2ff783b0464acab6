#include "dos/made_record.h"

namespace dos {

namespace {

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
  if (!TakeNumber(&line, size) || !TakeNumber(&line, modified) || line.empty()) return false;
  *name = line;
  return true;
}

}  // namespace dos
