// TYPE sends a file to standard output. Unix text has bare LF line ends,
// which would stair-step on the caller's screen, so each LF that no CR
// comes before goes out as CR LF; every other byte goes out as it is, up to
// the first Ctrl-Z, the end-of-file mark of a DOS text file: what follows
// it is no text.
#include "dos/host_files.h"
#include "dos/line_ends.h"
#include "dos/sequence_follower.h"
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
  // A block at a time: read, its bare LFs (if any) given their CRs, and
  // written with one request.
  constexpr size_t kBlock = 128 * 1024;
  // Loads from the block and stores to the converted text at the same
  // place within a 4 KB page make the processor wait on each other (it
  // matches addresses by their low 12 bits first): the gap keeps them 2 KB apart.
  static struct {
    char block[kBlock];
    char gap[2048];
    char converted[dos::CrLfFilter::ScratchSize(kBlock)];
  } buffers;
  dos::CrLfFilter line_ends(kEndOfFileMark);
  const bool to_caller = out.ToCallerLine();
  dos::SequenceFollower terminal;
  bool read_failed = false;
  while (!out.failed() && !line_ends.ended()) {
    size_t length = 0;
    if (dos::Host().Read(fd, buffers.block, kBlock, &length) != 0) {
      read_failed = true;
      break;
    }
    if (length == 0) break;
    const std::string_view text =
        line_ends.Convert(std::string_view(buffers.block, length), buffers.converted);
    if (to_caller) terminal.Follow(text);
    out.Write(text);
  }
  dos::Host().Close(fd);
  if (to_caller) out.Write(terminal.Restore());
  bool written = out.Flush();
  return written && !read_failed ? 0 : 1;
}

}  // namespace shell
