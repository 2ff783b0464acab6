/*
 * Cuts pattern and name at their last dot and runs each pair of fields through a table that is
 * filled one pattern character at a time. MatchWildcard requires both fields to match, or the base
 * alone when the caller lets a dotless wildcard pattern take any extension.
 */
#include "dos/wildcard.h"

#include <vector>

#include "dos/ascii_case.h"

namespace dos {

namespace {

// Splits at the last dot; without one, all is base.
void SplitFields(std::string_view s, std::string_view* base, std::string_view* ext) {
  size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) {
    *base = s;
    *ext = {};
  } else {
    *base = s.substr(0, dot);
    *ext = s.substr(dot + 1);
  }
}

bool AllStars(std::string_view field) {
  // "*." has an empty extension field, which accepts only names without an extension, so it must
  // not count as matching everything.
  if (field.empty()) return false;
  for (char c : field) {
    if (c != '*') return false;
  }
  return true;
}

}  // namespace

bool MatchWildcardField(std::string_view pattern, std::string_view name) {
  // row[j]: the pattern so far matches the first j characters of the name.
  std::vector<char> row(name.size() + 1, 0), next(name.size() + 1, 0);
  // An empty pattern matches only an empty field.
  row[0] = 1;
  for (char p : pattern) {
    for (size_t j = 0; j <= name.size(); ++j) {
      if (p == '*') {
        // The star takes nothing (row[j]) or one character more (next[j - 1]), so j has to rise.
        // For A* against ABC the row 0 1 0 0 becomes 0 1 1 1.
        next[j] = row[j] || (j > 0 && next[j - 1]);
      } else if (p == '?') {
        // One character, or none once the name's field is used up.
        next[j] = (j > 0 && row[j - 1]) || (j == name.size() && row[j]);
      } else {
        next[j] = j > 0 && row[j - 1] && UpcaseLetter(p) == UpcaseLetter(name[j - 1]);
      }
    }
    row.swap(next);
  }
  return row[name.size()] != 0;
}

bool MatchWildcard(std::string_view pattern, std::string_view name, DotlessPattern dotless) {
  std::string_view pattern_base, pattern_ext, name_base, name_ext;
  SplitFields(pattern, &pattern_base, &pattern_ext);
  SplitFields(name, &name_base, &name_ext);
  if (dotless == DotlessPattern::kWildcardTakesAnyExtension &&
      pattern.find('.') == std::string_view::npos && HasWildcards(pattern)) {
    return MatchWildcardField(pattern_base, name_base);
  }
  return MatchWildcardField(pattern_base, name_base) && MatchWildcardField(pattern_ext, name_ext);
}

bool HasWildcards(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

bool MatchesEveryName(std::string_view pattern) {
  size_t dot = pattern.rfind('.');
  return dot != std::string_view::npos && AllStars(pattern.substr(0, dot)) &&
         AllStars(pattern.substr(dot + 1));
}

}  // namespace dos
