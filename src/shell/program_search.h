// Where the interpreter finds an external command.
//
// First among our own archiver programs, which live in a private directory
// beside the interpreter (libexec/ in the build tree, ../libexec/quarlo/
// after installation) under lower-case names, so PKZIP, pkzip and PkZip all
// name libexec/pkzip; then on the host's PATH. A trailing .EXE or .COM, as
// DOS users write it, is dropped. The current directory is never searched,
// nor is a PATH entry that is empty or relative: a conversion runs in a
// directory full of files unpacked from a caller's archive, and none of them
// may stand in for a program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The directories to search, in order, for an interpreter whose own
// executable is `self` (a host path) and a PATH value `path` (may be null).
std::vector<std::string> SearchDirectories(std::string_view self, const char* path);

// The host path of the program named by `command_word` in `directories`:
// the word as written, then in lower case. False when none is an executable
// plain file. A word holding a separator is no program name here.
bool FindProgram(std::string_view command_word, const std::vector<std::string>& directories,
                 std::string* host_path);

}  // namespace shell
