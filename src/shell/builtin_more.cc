// MORE pages its standard input to standard output; the caller's Enter
// comes from the caller's own input, kept aside before the pipe was wired.
// On the caller's line the pager ends what the text left open before its
// prompt and after the text (pager.h).
#include "dos/host_files.h"
#include "dos/pager.h"
#include "shell/builtins.h"

namespace shell {

int RunMore(const Stage&, const ShellContext& context, dos::CallerOutput& out) {
  // A caller's input that was closed to start with has no Enter to give.
  dos::ConsoleInput keys(context.caller_fd);
  dos::Pager pager(&out, context.caller_fd >= 0 ? &keys : nullptr);
  char buffer[4096];
  bool read_failed = false;
  while (!out.failed()) {
    size_t n = 0;
    if (dos::Host().Read(0, buffer, sizeof buffer, &n) != 0) {
      read_failed = true;
      break;
    }
    if (n == 0) break;
    pager.Feed(std::string_view(buffer, n));
  }
  pager.Finish();
  bool written = out.Flush();
  return written && !read_failed ? 0 : 1;
}

}  // namespace shell
