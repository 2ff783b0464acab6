// COPY copies one file to a file or into a directory, keeping its date as
// DOS does. A copy that fails on the way is removed again, so that no
// half-written file looks like a good one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos/write_all.h"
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

bool CopyBytes(int from, int to, int* error) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = errno;
      return false;
    }
    if (n == 0) return true;
    if (!dos::WriteAll(to, buffer, static_cast<size_t>(n), error)) return false;
  }
}

}  // namespace

int RunCopy(const Stage& stage, const ShellContext& context, dos::CallerOutput& out) {
  if (stage.words.size() < 2) return Fail(out, kRequiredParameterMissing);
  if (stage.words.size() > 3) return Fail(out, kTooManyParameters);
  int from = -1;
  std::string source;
  struct stat source_stat;
  if (const char* problem = OpenFileToRead(context, stage.words[1], &from, &source, &source_stat)) {
    return Fail(out, problem);
  }

  // No target copies into the current directory; a directory takes the
  // source's name.
  std::string target;
  int error = ResolveDosPath(context, stage.words.size() == 3 ? stage.words[2] : ".", &target);
  if (error != 0) {
    close(from);
    return Fail(out, error == 15 ? kInvalidDrive : kPathNotFound);
  }
  struct stat target_stat;
  if (stat(target.c_str(), &target_stat) == 0 && S_ISDIR(target_stat.st_mode)) {
    target += '/';
    target += HostBaseName(source);
  }
  if (stat(target.c_str(), &target_stat) == 0 && target_stat.st_dev == source_stat.st_dev &&
      target_stat.st_ino == source_stat.st_ino) {
    close(from);
    return Fail(out, kCopiedOntoItself);
  }
  int to = OpenFileToWrite(target, O_TRUNC, source_stat.st_mode & 0777);
  if (to < 0) {
    close(from);
    return Fail(out, kFileCreationError);
  }
  int copy_error = 0;
  bool copied = CopyBytes(from, to, &copy_error);
  close(from);
  if (copied) {
    struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
    futimens(to, times);
  }
  if (close(to) != 0 && copied) {
    copied = false;
    copy_error = errno;
  }
  if (!copied) {
    unlink(target.c_str());
    return Fail(out, copy_error == ENOSPC || copy_error == EDQUOT ? kInsufficientDiskSpace
                                                                  : kFileCreationError);
  }
  out.Line(kOneFileCopied);
  return out.Flush() ? 0 : 1;
}

}  // namespace shell
