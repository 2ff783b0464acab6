// DOS wildcards in file names: how DEL matches a directory's names and how
// the archivers match member names.
//
// A pattern and a name each have two fields, the base and the extension,
// split at the last dot; a name without a dot has an empty extension, so
// "GAMES" matches GAMES but not GAMES.EXE. In either field `*` matches any
// run of characters, `?` one character or, at the end of the field, none
// (DOS pads its fields with blanks that `?` matches: "GAME?.EXE" matches
// GAME.EXE). Letters compare without regard to case; other bytes (code page
// 437 letters among them) compare as they are. Host names longer than 8.3
// match field by field the same way, so "*.*" matches every name.
//
// Matching is by a table, linear in the product of the lengths whatever
// the stars, so that no pattern a caller types can make a scan slow.
#pragma once

#include <string_view>

namespace dos {

// What a pattern without a dot says about the extension.
enum class DotlessPattern {
  // As DOS itself: the extension must be empty, so "*" matches only names
  // without one (DEL *).
  kNoExtension,
  // As the archivers read a member filespec: a pattern with a wildcard
  // matches any extension, so that "*" and "TEST*" mean what a caller
  // typing them means; one without ("README") still wants none.
  kWildcardTakesAnyExtension,
};

// Whether `name` (one name, no directories) matches `pattern`.
bool MatchWildcard(std::string_view pattern, std::string_view name,
                   DotlessPattern dotless = DotlessPattern::kNoExtension);

// Whether `field` matches `pattern` as one field: no split at a dot.
bool MatchWildcardField(std::string_view pattern, std::string_view field);

// True when the pattern holds `*` or `?`.
bool HasWildcards(std::string_view pattern);

// True for a pattern that matches every name ("*.*", "**.*"): DEL asks
// first.
bool MatchesEveryName(std::string_view pattern);

}  // namespace dos
