// DOS paths as the built-in commands use them: resolved through the board's
// drive map, never leaving a mapped drive.
#pragma once

#include <string>
#include <string_view>

#include "dos/host_files.h"
#include "shell/builtins.h"

namespace shell {

// The host path of `dos_path`; returns 0 or the DOS error (kPathNotFound for
// a missing directory on the way, kInvalidDrive for an unmapped drive).
int ResolveDosPath(const ShellContext& context, std::string_view dos_path, std::string* host);

// Splits "C:\FILES\*.EXE" into its directory ("C:\FILES") and its last name
// ("*.EXE"). A bare name has the directory "" (the current one); the root
// keeps its backslash ("C:\", "\"), a drive alone its colon ("C:").
void SplitDosPath(std::string_view dos_path, std::string_view* directory, std::string_view* name);

// Opens the file `dos_path` names for reading, as TYPE and COPY take their
// source. Returns 0 with *fd open and *host and *info filled in, or the DOS
// error to report (kInvalidDrive, kFileNotFound or kAccessDenied; see
// MessageFor). Only a plain file is read: a directory is no file, and a
// device or a pipe could block.
int OpenFileToRead(const ShellContext& context, std::string_view dos_path, int* fd,
                   std::string* host, dos::HostFileInfo* info);

// The last component of a host path.
std::string_view HostBaseName(std::string_view host_path);

}  // namespace shell
