/*
 * Decides whether a member name fits a filespec by splitting both into path components and
 * comparing them in pairs, the last pair under the rules for a missing extension.
 */
#include "zip/programs/filespec.h"

#include <vector>

#include "dos/wildcard.h"

namespace zip {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool MatchLastComponent(std::string_view pattern, std::string_view name) {
  return dos::MatchWildcard(pattern, name, dos::DotlessPattern::kWildcardTakesAnyExtension);
}

// Splits at separators, dropping empty components (a leading "\", "a//b").
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one past the last character, so that the end closes a component as a separator would:
  // "a//b" gives "a" and "b".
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
  // Looked up in the raw pattern, since Components drops a leading separator: "\A.TXT" matches
  // only a member without directories, while "A.TXT" also matches "DOCS\A.TXT".
  bool has_directories = pattern.find_first_of("/\\") != std::string_view::npos;
  if (!has_directories) return MatchLastComponent(pattern_parts.back(), name_parts.back());
  if (pattern_parts.size() != name_parts.size()) return false;
  for (size_t i = 0; i + 1 < pattern_parts.size(); ++i) {
    if (!dos::MatchWildcardField(pattern_parts[i], name_parts[i])) return false;
  }
  return MatchLastComponent(pattern_parts.back(), name_parts.back());
}

}  // namespace zip
