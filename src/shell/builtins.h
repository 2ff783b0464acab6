// The interpreter's own commands, as a table from name to handler.
//
// A handler runs with standard input and output already wired (to the
// caller, a pipe, or a redirection file), writes its messages to standard
// output as DOS does, and returns the exit status: 0, or 1 after an error.
#pragma once

#include <string_view>

#include "dos/caller_output.h"
#include "shell/command_line.h"

namespace dos {
class DriveMap;
}

namespace shell {

struct ShellContext {
  const dos::DriveMap* drives = nullptr;
  // The caller's own keys: the interpreter's standard input as it found it,
  // kept aside before any pipeline was wired, for MORE's pauses.
  int caller_fd = 0;
};

using BuiltinHandler = int (*)(const Stage& stage, const ShellContext& context,
                               dos::CallerOutput& out);

struct Builtin {
  const char* name;  // upper case
  BuiltinHandler run;
};

// Writes `message` as the command's one line and returns the failing status.
int FailWith(dos::CallerOutput& out, const char* message);

// The built-in command of that name (any case), or nullptr.
const Builtin* FindBuiltin(std::string_view command_word);

int RunType(const Stage& stage, const ShellContext& context, dos::CallerOutput& out);
int RunMore(const Stage& stage, const ShellContext& context, dos::CallerOutput& out);
int RunEcho(const Stage& stage, const ShellContext& context, dos::CallerOutput& out);
int RunCopy(const Stage& stage, const ShellContext& context, dos::CallerOutput& out);
int RunDel(const Stage& stage, const ShellContext& context, dos::CallerOutput& out);

}  // namespace shell
