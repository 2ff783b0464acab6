// TYPE sends a file to standard output. Unix text has bare LF line ends,
// which would stair-step on the caller's screen, so each LF that no CR
// comes before goes out as CR LF; every other byte goes out as it is, up to
// the first Ctrl-Z, the end-of-file mark of a DOS text file: what follows
// it is no text.
#include <cstring>

#include "dos/host_files.h"
#include "dos/line_ends.h"
#include "shell/builtins.h"
#include "shell/dos_paths.h"
#include "shell/messages.h"

namespace shell {

namespace {
constexpr char kEndOfFileMark = 0x1A;  // Ctrl-Z
}  // namespace

int RunType(const Stage& stage, const ShellContext& context, dos::CallerOutput& out) {
  if (stage.words.size() < 2) return FailWith(out, kRequiredParameterMissing);
  if (stage.words.size() > 2) return FailWith(out, kTooManyParameters);
  int fd = -1;
  std::string host;
  dos::HostFileInfo info;
  if (int error = OpenFileToRead(context, stage.words[1], &fd, &host, &info)) {
    return FailWith(out, MessageFor(error));
  }
  char buffer[16384];
  dos::CrLfFilter line_ends;
  bool read_failed = false;
  while (!out.failed()) {
    size_t length = 0;
    if (dos::Host().Read(fd, buffer, sizeof buffer, &length) != 0) {
      read_failed = true;
      break;
    }
    if (length == 0) break;
    const void* mark = std::memchr(buffer, kEndOfFileMark, length);
    if (mark != nullptr) length = static_cast<size_t>(static_cast<const char*>(mark) - buffer);
    line_ends.Feed(std::string_view(buffer, length),
                   [&](std::string_view piece) { out.Write(piece); });
    if (mark != nullptr) break;
  }
  dos::Host().Close(fd);
  bool written = out.Flush();
  return written && !read_failed ? 0 : 1;
}

}  // namespace shell
