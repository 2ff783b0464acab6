// COPY copies one file to a file or into a directory, keeping its date as
// DOS does. A copy that fails on the way is removed again, so that no
// half-written file looks like a good one.
#include "dos/dos_error.h"
#include "dos/host_files.h"
#include "shell/builtins.h"
#include "shell/dos_paths.h"
#include "shell/messages.h"

namespace shell {

namespace {

int Fail(dos::CallerOutput& out, const char* message) {
  out.Line(message);
  out.Line(kNoFileCopied);
  out.Flush();
  return 1;
}

}  // namespace

int RunCopy(const Stage& stage, const ShellContext& context, dos::CallerOutput& out) {
  if (stage.words.size() < 2) return Fail(out, kRequiredParameterMissing);
  if (stage.words.size() > 3) return Fail(out, kTooManyParameters);
  dos::HostFiles& host = dos::Host();
  int from = -1;
  std::string source;
  dos::HostFileInfo source_info;
  if (int error = OpenFileToRead(context, stage.words[1], &from, &source, &source_info)) {
    return Fail(out, MessageFor(error));
  }

  // No target copies into the current directory; a directory takes the
  // source's name.
  std::string target;
  int error = ResolveDosPath(context, stage.words.size() == 3 ? stage.words[2] : ".", &target);
  if (error != 0) {
    host.Close(from);
    return Fail(out, error == dos::kInvalidDrive ? kInvalidDrive : kPathNotFound);
  }
  dos::HostFileInfo target_info;
  if (host.Stat(target, &target_info) == 0 && target_info.directory()) {
    target += '/';
    target += HostBaseName(source);
  }
  if (host.Stat(target, &target_info) == 0 && target_info.SameFileAs(source_info)) {
    host.Close(from);
    return Fail(out, kCopiedOntoItself);
  }
  int to = -1;
  if (host.OpenToWrite(target, dos::WriteMode::kTruncate, source_info.permissions, &to) != 0) {
    host.Close(from);
    return Fail(out, kFileCreationError);
  }
  int copy_error = host.CopyRest(from, to);
  host.Close(from);
  if (copy_error == 0) host.SetTimes(to, source_info.accessed, source_info.modified);
  if (int close_error = host.Close(to); close_error != 0 && copy_error == 0) {
    copy_error = close_error;
  }
  if (copy_error != 0) {
    host.Remove(target);
    return Fail(out,
                dos::IsDiskFullError(copy_error) ? kInsufficientDiskSpace : kFileCreationError);
  }
  out.Line(kOneFileCopied);
  return out.Flush() ? 0 : 1;
}

}  // namespace shell
