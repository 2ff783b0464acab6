// TYPE sends a file to standard output. Unix text has bare LF line ends,
// which would stair-step on the caller's screen, so each LF that no CR
// comes before goes out as CR LF; every other byte goes out as it is, up to
// the first Ctrl-Z, the end-of-file mark of a DOS text file: what follows
// it is no text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
  struct stat st;
  if (const char* problem = OpenFileToRead(context, stage.words[1], &fd, &host, &st)) {
    return FailWith(out, problem);
  }
  char buffer[16384];
  bool after_cr = false;
  bool read_failed = false;
  while (!out.failed()) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      read_failed = n < 0;
      break;
    }
    size_t length = static_cast<size_t>(n);
    const void* mark = std::memchr(buffer, kEndOfFileMark, length);
    if (mark != nullptr) length = static_cast<size_t>(static_cast<const char*>(mark) - buffer);
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
      if (buffer[i] == '\n' && !after_cr) {
        out.Write(std::string_view(buffer + start, i - start));
        out.Write("\r");
        start = i;  // the LF goes out with the next run
      }
      after_cr = buffer[i] == '\r';
    }
    out.Write(std::string_view(buffer + start, length - start));
    if (mark != nullptr) break;
  }
  close(fd);
  bool written = out.Flush();
  return written && !read_failed ? 0 : 1;
}

}  // namespace shell
