// DOS upper-cases only the letters a to z: code page 437 letters above 127
// and every other byte are names as they are. File names, command names and
// the caller's menu letter all compare this way.
#pragma once

#include <string>
#include <string_view>

namespace dos {

inline char UpcaseLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string Upcase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpcaseLetter(c);
  return upper;
}

inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpcaseLetter(a[i]) != UpcaseLetter(b[i])) return false;
  }
  return true;
}

}  // namespace dos
