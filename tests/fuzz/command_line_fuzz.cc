// The interpreter's line parser on any tail: it must not crash, and what it
// accepts must keep the promise of its header: words hold no blank, `|`,
// `>` or `<`; a stage per `|`; every redirection names a target.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "shell/command_line.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

bool HasSpecial(std::string_view word) {
  return word.find_first_of(" \t|><") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view tail(reinterpret_cast<const char*>(data), size);
  std::string_view line = tail;
  // Tails with /C go through the switch first, as the interpreter takes them.
  shell::CommandLineOfTail(tail, &line);
  std::vector<shell::Stage> stages;
  shell::ParseStatus status = shell::ParseLine(line, &stages);
  if (status != shell::ParseStatus::kOk) {
    Require(stages.empty());
    return 0;
  }
  size_t bars = 0;
  for (char c : line) bars += c == '|';
  Require(stages.size() == bars + 1);
  Require(line.find('<') == std::string_view::npos);
  for (const shell::Stage& stage : stages) {
    Require(!stage.words.empty());
    for (const std::string& word : stage.words) Require(!word.empty() && !HasSpecial(word));
    Require(stage.text.find_first_of("|>") == std::string::npos);
    Require(stage.text.empty() || (stage.text.front() != ' ' && stage.text.back() != ' '));
    if (stage.output.kind == shell::RedirectKind::kFile) {
      Require(!stage.output.target.empty() && !HasSpecial(stage.output.target));
    }
  }
  return 0;
}
