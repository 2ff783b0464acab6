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
  // A block at a time: read, its bare LFs (if any) given their CRs in a
  // second buffer, and written with one request.
  constexpr size_t kBlock = 128 * 1024;
  static char block[kBlock];
  static char converted[2 * kBlock];
  dos::CrLfFilter line_ends;
  bool read_failed = false;
  while (!out.failed()) {
    size_t length = 0;
    if (dos::Host().Read(fd, block, kBlock, &length) != 0) {
      read_failed = true;
      break;
    }
    if (length == 0) break;
    const void* mark = std::memchr(block, kEndOfFileMark, length);
    if (mark != nullptr) length = static_cast<size_t>(static_cast<const char*>(mark) - block);
    // Text already in CR LF comes out as one piece, the block itself.
    std::string_view first;
    size_t used = 0;
    int pieces = 0;
    line_ends.Feed(std::string_view(block, length), [&](std::string_view piece) {
      if (++pieces == 1) {
        first = piece;
        return;
      }
      if (pieces == 2) {
        std::memcpy(converted, first.data(), first.size());
        used = first.size();
      }
      std::memcpy(converted + used, piece.data(), piece.size());
      used += piece.size();
    });
    out.Write(pieces == 1 ? first : std::string_view(converted, used));
    if (mark != nullptr) break;
  }
  dos::Host().Close(fd);
  bool written = out.Flush();
  return written && !read_failed ? 0 : 1;
}

}  // namespace shell
