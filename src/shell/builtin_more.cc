// MORE pages its standard input to standard output; the caller's Enter
// comes from the caller's own input, kept aside before the pipe was wired.
#include <unistd.h>

#include <cerrno>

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
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      read_failed = n < 0;
      break;
    }
    pager.Feed(std::string_view(buffer, static_cast<size_t>(n)));
  }
  bool written = out.Flush();
  return written && !read_failed ? 0 : 1;
}

}  // namespace shell
