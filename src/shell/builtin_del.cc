// DEL deletes one file, or the files of one directory that a pattern with
// * and ? matches. Only plain files go: directories and links stay, and
// nothing outside the named directory is touched, as each name is removed
// relative to that directory's open descriptor. For "*.*" it first asks the
// question DOS asks, and reads the answer from standard input, so that
// "ECHO Y|DEL *.*" answers it.
#include <cstdint>
#include <string>
#include <vector>

#include "dos/console_input.h"
#include "dos/dos_error.h"
#include "dos/host_files.h"
#include "dos/wildcard.h"
#include "shell/builtins.h"
#include "shell/dos_paths.h"
#include "shell/messages.h"

namespace shell {

namespace {

// Asks until the answer starts with Y or N (blanks before it passed over);
// the end of the input answers no.
bool ConfirmAll(dos::CallerOutput& out) {
  dos::ConsoleInput answers(0);
  for (;;) {
    out.Write(kAreYouSure);
    if (!out.Flush()) return false;
    uint8_t line[128];
    int got = 0;
    if (answers.Read(line, sizeof line, &got) != 0 || got == 0) {
      out.Write("\r\n");
      return false;
    }
    if (line[got - 1] != '\n') answers.SkipLine();
    out.Write("\r\n");
    int i = 0;
    while (i < got && (line[i] == ' ' || line[i] == '\t')) ++i;
    char answer = i < got ? static_cast<char>(line[i]) : '\0';
    if (answer == 'Y' || answer == 'y') return true;
    if (answer == 'N' || answer == 'n') return false;
  }
}

// Deletes the one file `dos_path` names (no wildcards).
int DeleteOne(std::string_view dos_path, const ShellContext& context, dos::CallerOutput& out) {
  std::string host;
  int error = ResolveDosPath(context, dos_path, &host);
  if (error == dos::kInvalidDrive) return FailWith(out, kInvalidDrive);
  if (error != 0) return FailWith(out, kPathNotFound);
  dos::HostFileInfo info;
  if (dos::Host().StatLink(host, &info) != 0) return FailWith(out, kFileNotFound);
  if (!info.regular()) return FailWith(out, kAccessDenied);
  if (dos::Host().Remove(host) != 0) return FailWith(out, kAccessDenied);
  return out.Flush() ? 0 : 1;
}

}  // namespace

int RunDel(const Stage& stage, const ShellContext& context, dos::CallerOutput& out) {
  if (stage.words.size() < 2) return FailWith(out, kRequiredParameterMissing);
  if (stage.words.size() > 2) return FailWith(out, kTooManyParameters);
  std::string_view filespec = stage.words[1];
  std::string_view directory, pattern;
  SplitDosPath(filespec, &directory, &pattern);
  if (pattern.empty()) return FailWith(out, kFileNotFound);
  if (!dos::HasWildcards(pattern)) return DeleteOne(filespec, context, out);

  std::string host_dir;
  int error = ResolveDosPath(context, directory.empty() ? "." : directory, &host_dir);
  if (error == dos::kInvalidDrive) return FailWith(out, kInvalidDrive);
  if (error != 0) return FailWith(out, kPathNotFound);
  dos::HostFiles& host = dos::Host();
  int dir = -1;
  if (host.OpenDirectory(host_dir, &dir) != 0) return FailWith(out, kPathNotFound);
  if (dos::MatchesEveryName(pattern) && !ConfirmAll(out)) {
    host.Close(dir);
    return out.Flush() ? 0 : 1;
  }

  // The names are gathered first and removed after, so that the listing
  // never runs over a directory that changes under it.
  std::vector<std::string> names;
  host.ListDirectory(dir, &names);
  int deleted = 0;
  bool denied = false;
  for (const std::string& name : names) {
    if (!dos::MatchWildcard(pattern, name)) continue;
    dos::HostFileInfo info;
    if (host.StatLinkIn(dir, name, &info) != 0 || !info.regular()) continue;
    if (host.RemoveIn(dir, name) == 0) {
      ++deleted;
    } else {
      denied = true;
    }
  }
  host.Close(dir);
  if (denied) return FailWith(out, kAccessDenied);
  if (deleted == 0) return FailWith(out, kFileNotFound);
  return out.Flush() ? 0 : 1;
}

}  // namespace shell
