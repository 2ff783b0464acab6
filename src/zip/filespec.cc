/*
 * Decides whether a member name fits a caller's filespec. MatchesFilespec cuts both into
 * components and pairs them off; MatchField compares directories whole, while MatchComponent
 * splits the last component at its final dot and matches base and extension separately.
 */
#include "zip/filespec.h"

#include <vector>

namespace zip {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Dynamic programming over the name, so that no run of stars can make a
// match take more than length-times-length steps.
bool MatchField(std::string_view pattern, std::string_view name) {
  // row[j] says whether the pattern read so far matches exactly the first j characters of the
  // name. Each pattern character fills all of next from row, so stale values left by the swap do
  // no harm.
  std::vector<char> row(name.size() + 1, 0), next(name.size() + 1, 0);
  row[0] = 1;
  for (char p : pattern) {
    for (size_t j = 0; j <= name.size(); ++j) {
      if (p == '*') {
        // The star either takes nothing (row[j]) or takes one more character (next[j - 1]), which
        // is why j must run upwards.
        next[j] = row[j] || (j > 0 && next[j - 1]);
      } else if (p == '?') {
        next[j] = (j > 0 && row[j - 1]) || (j == name.size() && row[j]);
      } else {
        next[j] = j > 0 && row[j - 1] && Upper(p) == Upper(name[j - 1]);
      }
    }
    row.swap(next);
  }
  return row[name.size()] != 0;
}

bool MatchComponent(std::string_view pattern, std::string_view name) {
  size_t pattern_dot = pattern.rfind('.');
  size_t name_dot = name.rfind('.');
  std::string_view name_base = name.substr(0, name_dot);
  std::string_view name_ext = name_dot == std::string_view::npos ? std::string_view() : name.substr(name_dot + 1);
  if (pattern_dot == std::string_view::npos) {
    bool wild = pattern.find_first_of("*?") != std::string_view::npos;
    return MatchField(pattern, name_base) && (wild || name_ext.empty());
  }
  return MatchField(pattern.substr(0, pattern_dot), name_base) && MatchField(pattern.substr(pattern_dot + 1), name_ext);
}

// Splits at separators, dropping empty components (a leading "\", "a//b").
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

bool MatchesFilespec(std::string_view pattern, std::string_view member_name) {
  std::vector<std::string_view> pattern_parts = Components(pattern);
  std::vector<std::string_view> name_parts = Components(member_name);
  if (pattern_parts.empty() || name_parts.empty()) return false;
  bool has_directories = pattern.find_first_of("/\\") != std::string_view::npos;
  // The test looks at the pattern's text, not its component count: "\README" has one component,
  // yet it must match only a member without directories, not "DOCS/README".
  if (!has_directories) return MatchComponent(pattern_parts.back(), name_parts.back());
  if (pattern_parts.size() != name_parts.size()) return false;
  for (size_t i = 0; i + 1 < pattern_parts.size(); ++i) {
    if (!MatchField(pattern_parts[i], name_parts[i])) return false;
  }
  return MatchComponent(pattern_parts.back(), name_parts.back());
}

}  // namespace zip
