/*
 * Cuts a command tail into pipeline stages in one pass from left to right. CommandLineOfTail
 * strips the switch, ParseLine splits the line at each bar, and ParseStage lifts the redirections
 * out of one piece before SplitWords cuts up the remainder. An error in one piece empties the
 * whole result, so the caller gets a complete pipeline or nothing.
 */
#include "shell/command_line.h"

#include "dos/ascii_case.h"

namespace shell {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && IsBlank(s[i])) ++i;
  return i;
}

std::string_view TrimBlanks(std::string_view s) {
  size_t begin = SkipBlanks(s, 0);
  size_t end = s.size();
  while (end > begin && IsBlank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

void SplitWords(std::string_view s, std::vector<std::string>* words) {
  size_t i = SkipBlanks(s, 0);
  while (i < s.size()) {
    size_t end = i;
    while (end < s.size() && !IsBlank(s[end])) ++end;
    words->emplace_back(s.substr(i, end - i));
    i = SkipBlanks(s, end);
  }
}

// One stage: takes the redirections out, leaving a blank where one is
// needed to keep the words on either side apart.
bool ParseStage(std::string_view s, Stage* stage) {
  // Holds the piece without its redirections: "echo a>x b" becomes "echo a  b", so the words are
  // echo, a and b, and the text is "a  b" with both blanks.
  std::string rest;
  rest.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '>') {
      rest += s[i++];
      continue;
    }
    bool append = i + 1 < s.size() && s[i + 1] == '>';
    i = SkipBlanks(s, i + (append ? 2 : 1));
    size_t end = i;
    while (end < s.size() && !IsBlank(s[end]) && s[end] != '>') ++end;
    // No name was found: the piece ended, or another `>` came first, as in ">>>".
    if (end == i) return false;
    std::string_view target = s.substr(i, end - i);
    stage->output.append = append;
    if (IsNullDevice(target)) {
      stage->output.kind = RedirectKind::kNull;
      // Drops the name an earlier redirection of this stage may have left.
      stage->output.target.clear();
    } else {
      stage->output.kind = RedirectKind::kFile;
      stage->output.target = std::string(target);
    }
    if (!rest.empty() && !IsBlank(rest.back())) rest += ' ';
    i = end;
  }
  SplitWords(rest, &stage->words);
  // Refuses an empty piece and one such as ">x"; code that gets a stage may index words[0]
  // unchecked.
  if (stage->words.empty()) return false;
  std::string_view after_word = rest;
  after_word.remove_prefix(SkipBlanks(after_word, 0) + stage->words[0].size());
  stage->text = std::string(TrimBlanks(after_word));
  return true;
}

}  // namespace

bool CommandLineOfTail(std::string_view tail, std::string_view* line) {
  size_t i = SkipBlanks(tail, 0);
  // No blank is required after the switch: "/Cdir" gives "dir".
  if (i + 1 >= tail.size() || tail[i] != '/' || (tail[i + 1] != 'C' && tail[i + 1] != 'c')) {
    return false;
  }
  *line = tail.substr(SkipBlanks(tail, i + 2));
  return true;
}

ParseStatus ParseLine(std::string_view line, std::vector<Stage>* stages) {
  stages->clear();
  if (line.find('<') != std::string_view::npos) return ParseStatus::kSyntaxError;
  // Blanks around a bar are not an empty line; they go on to ParseStage, which refuses them.
  if (line.find('|') == std::string_view::npos && TrimBlanks(line).empty()) {
    return ParseStatus::kEmpty;
  }
  size_t begin = 0;
  while (true) {
    size_t bar = line.find('|', begin);
    // After a trailing bar, begin equals line.size() and substr gives an empty piece, so "dir |"
    // is a syntax error.
    std::string_view piece = line.substr(begin, bar == std::string_view::npos ? bar : bar - begin);
    Stage stage;
    if (!ParseStage(piece, &stage)) {
      stages->clear();
      return ParseStatus::kSyntaxError;
    }
    stages->push_back(std::move(stage));
    if (bar == std::string_view::npos) break;
    begin = bar + 1;
  }
  return ParseStatus::kOk;
}

bool IsNullDevice(std::string_view name) {
  std::string upper = dos::Upcase(name);
  return upper == "NUL" || upper == "NUL:";
}

}  // namespace shell
