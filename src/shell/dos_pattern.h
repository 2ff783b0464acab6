// DOS file-name patterns, as DEL matches them against a directory's names.
//
// A pattern and a name each have two fields, the base and the extension,
// split at the last dot; a name without a dot has an empty extension, so
// "GAMES" matches GAMES but not GAMES.EXE, and "*" matches only names
// without an extension, as on DOS. In either field `*` matches any run of
// characters, `?` one character or, at the end of the field, none (DOS pads
// its fields with blanks that `?` matches: "GAME?.EXE" matches GAME.EXE).
// Letters compare without regard to case. Host names longer than 8.3 match
// field by field the same way, so "*.*" matches every name.
#pragma once

#include <string_view>

namespace shell {

bool MatchesDosPattern(std::string_view pattern, std::string_view name);

// True when the pattern holds `*` or `?`.
bool HasWildcards(std::string_view pattern);

// True for a pattern that matches every name ("*.*"): DEL asks first.
bool MatchesEveryName(std::string_view pattern);

}  // namespace shell
