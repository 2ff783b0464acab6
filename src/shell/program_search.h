// Where the interpreter finds an external command.
//
// First among our own archiver programs, which live in a private directory
// beside the interpreter (libexec/ in the build tree, ../libexec/quarlo/
// after installation) under lower-case names, so PKZIP, pkzip and PkZip all
// name libexec/pkzip; then on the host's PATH. A trailing .EXE or .COM, as
// DOS users write it, is dropped.
//
// No directory inside a mapped drive is ever searched, nor the current
// directory, nor a PATH entry that is empty or relative: the drives hold the
// file areas that callers upload to, and a conversion runs in a directory
// full of files unpacked from a caller's archive; none of them may stand in
// for a program. So a COMMAND.COM copied onto the board (where a link cannot
// be made) does not look beside itself: it takes the programs from where
// quarlo was installed, or built, as this interpreter knows them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {
class DriveMap;
}

namespace shell {

struct ProgramDirectories {
  std::vector<std::string> directories;  // in search order, free of links
  bool ours_found = false;               // one of them holds our own archiver programs
};

// The directories to search for an interpreter whose own executable is
// `self` (a host path): beside it, then the `known` places of our programs
// (KnownProgramDirectories), then the absolute entries of a PATH value
// `path` (may be null). Missing directories and those inside a drive of
// `drives` are left out.
ProgramDirectories SearchDirectories(std::string_view self, const std::vector<std::string>& known,
                                     const char* path, const dos::DriveMap& drives);

// Where quarlo puts our programs, as this interpreter was built: the
// installed libexec/quarlo, then the build tree's libexec.
std::vector<std::string> KnownProgramDirectories();

// What the sysop is told on standard error when none of our program
// directories can be used.
std::string ProgramsNotFoundMessage(std::string_view self, const std::vector<std::string>& known);

// The host path of the program named by `command_word` in `directories`:
// the word as written, then in lower case. False when none is an executable
// plain file. A word holding a separator is no program name here.
bool FindProgram(std::string_view command_word, const std::vector<std::string>& directories,
                 std::string* host_path);

// The interpreter's own executable, from /proc/self/exe; empty when unknown.
std::string SelfExecutable();

}  // namespace shell
