// ECHO writes its text as the line gave it, blanks inside kept.
#include "dos/ascii_case.h"
#include "shell/builtins.h"
#include "shell/messages.h"

namespace shell {

int RunEcho(const Stage& stage, const ShellContext&, dos::CallerOutput& out) {
  std::string word = dos::Upcase(stage.text);
  if (stage.text.empty()) {
    out.Line(kEchoIsOn);
  } else if (word != "ON" && word != "OFF") {
    // ON and OFF switch the echo of a batch file; a single line has none.
    out.Line(stage.text);
  }
  return out.Flush() ? 0 : 1;
}

}  // namespace shell
