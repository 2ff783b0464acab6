// The command line of the interpreter: the tail "/C command line", cut into
// pipeline stages, each stage into its words and its output redirection.
//
// Only three characters mean anything: blanks (space, tab) separate words,
// `|` separates stages, `>` (or `>>`, appending) redirects a stage's
// standard output to the file or device named by the word after it, with or
// without blanks between. Every other byte is an ordinary character of a
// word: no quoting, no variables, no wildcard expansion, no command
// separators, so nothing a caller types can start a second program. `<` is
// refused as a syntax error rather than read as a file name, so that a line
// meant for DOS input redirection does nothing instead of something else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

enum class RedirectKind { kNone, kFile, kNull };

struct Redirect {
  RedirectKind kind = RedirectKind::kNone;
  bool append = false;  // `>>`
  std::string target;   // the DOS path as written (kFile only)
};

struct Stage {
  // The command word first, then its arguments, redirections taken out.
  std::vector<std::string> words;
  // What follows the command word, redirections taken out, blanks trimmed
  // at both ends and kept inside: ECHO writes exactly this.
  std::string text;
  Redirect output;  // the last redirection of the stage wins
};

enum class ParseStatus {
  kOk,
  kEmpty,        // nothing but blanks: nothing to run
  kSyntaxError,  // an empty stage, `>` without a name, `<`
};

// The command line carried by a tail: blanks, then "/C" or "/c", then the
// line (blanks after the switch skipped). False when the tail has no /C.
bool CommandLineOfTail(std::string_view tail, std::string_view* line);

// Cuts `line` into stages. On anything but kOk, *stages is left empty.
ParseStatus ParseLine(std::string_view line, std::vector<Stage>* stages);

// The device names that redirection sends to the null device: NUL and NUL:,
// in any case.
bool IsNullDevice(std::string_view name);

}  // namespace shell
