// DOS paths as the built-in commands use them: resolved through the board's
// drive map, never leaving a mapped drive.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "shell/builtins.h"

namespace shell {

// The host path of `dos_path`; returns 0 or the DOS error (3 for a missing
// directory on the way, 15 for an unmapped drive).
int ResolveDosPath(const ShellContext& context, std::string_view dos_path, std::string* host);

// Splits "C:\FILES\*.EXE" into its directory ("C:\FILES") and its last name
// ("*.EXE"). A bare name has the directory "" (the current one); the root
// keeps its backslash ("C:\", "\"), a drive alone its colon ("C:").
void SplitDosPath(std::string_view dos_path, std::string_view* directory, std::string_view* name);

// Opens the file `dos_path` names for reading, as TYPE and COPY take their
// source. Returns nullptr with *fd open and *host and *st filled in, or the
// message to show. Only a plain file is read: a directory is no file, and a
// device or a pipe could block.
const char* OpenFileToRead(const ShellContext& context, std::string_view dos_path, int* fd,
                           std::string* host, struct stat* st);

// Opens (creating it when missing) the host file `host` for writing, with
// O_TRUNC or O_APPEND in `mode_flags`, as redirection and COPY write their
// target. Returns the descriptor, or -1 with errno set. Only a plain file is
// written: opening a pipe waits for a reader, so it is refused without
// waiting, and so are devices.
int OpenFileToWrite(const std::string& host, int mode_flags, mode_t permissions);

// The last component of a host path.
std::string_view HostBaseName(std::string_view host_path);

}  // namespace shell
