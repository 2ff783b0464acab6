/*
 * Looks a command word up in a fixed table, upper-cased and then compared whole, and gives the
 * handlers one shared way to end with a message and status 1.
 */
#include "shell/builtins.h"

#include "dos/ascii_case.h"

namespace shell {

namespace {

constexpr Builtin kBuiltins[] = {
    {"TYPE", RunType}, {"MORE", RunMore}, {"ECHO", RunEcho},
    {"COPY", RunCopy}, {"DEL", RunDel},   {"ERASE", RunDel},
};

}  // namespace

int FailWith(dos::CallerOutput& out, const char* message) {
  out.Line(message);
  out.Flush();
  return 1;
}

const Builtin* FindBuiltin(std::string_view command_word) {
  std::string upper = dos::Upcase(command_word);
  for (const Builtin& builtin : kBuiltins) {
    if (upper == builtin.name) return &builtin;
  }
  return nullptr;
}

}  // namespace shell
