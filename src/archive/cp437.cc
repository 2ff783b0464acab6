/*
 * Decodes UTF-8 one sequence at a time and searches the DOS layer's CP437 table for each code
 * point, writing one byte per sequence, well formed or not.
 */
#include "archive/cp437.h"

#include <cstdint>

#include "dos/cp437.h"

namespace archive {

namespace {

char ToCp437(uint32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  for (int i = 0x80; i <= 0xff; ++i) {
    if (dos::Cp437Unicode(static_cast<uint8_t>(i)) == cp) return static_cast<char>(i);
  }
  return '?';
}

}  // namespace

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    uint8_t b = static_cast<uint8_t>(utf8[i]);
    int extra;
    uint32_t cp;
    if (b < 0x80) {
      extra = 0;
      cp = b;
    } else if (b >= 0xc2 && b < 0xe0) {
      // 0xc0 and 0xc1 could only begin overlong forms of ASCII, so they fall to the malformed
      // branch.
      extra = 1;
      cp = b & 0x1f;
    } else if (b >= 0xe0 && b < 0xf0) {
      extra = 2;
      cp = b & 0x0f;
    } else if (b >= 0xf0 && b < 0xf5) {
      extra = 3;
      cp = b & 0x07;
    } else {
      out += '?';
      ++i;
      continue;
    }
    size_t j = 1;
    for (; j <= static_cast<size_t>(extra) && i + j < utf8.size(); ++j) {
      uint8_t c = static_cast<uint8_t>(utf8[i + j]);
      // The byte that breaks a sequence is not consumed: 0xe2 0x41 gives "?" and then "A".
      if ((c & 0xc0) != 0x80) break;
      // For 0xc3 0xa9 the value grows from 0x03 to 0xe9.
      cp = (cp << 6) | (c & 0x3f);
    }
    bool complete = j == static_cast<size_t>(extra) + 1;
    // Overlong three- and four-byte forms and UTF-16 surrogates are not
    // characters; they count as malformed.
    bool valid = complete && !(extra == 2 && (cp < 0x800 || (cp >= 0xd800 && cp < 0xe000))) &&
                 !(extra == 3 && (cp < 0x10000 || cp > 0x10ffff));
    out += valid ? ToCp437(cp) : '?';
    i += j;
  }
  return out;
}

}  // namespace archive
