// The door's dealings with its own process and the DOS directory services:
// command-line parameters, the current drive and directory, making and
// removing directories, running another program, and the start-up that comes
// before the door's first step.
#pragma once

#include <string_view>

#include "services/short_string.h"

// Parameters are the runs of characters above blank in the command tail,
// with no quoting: "/q,/r" is one parameter.
int ParameterCount();
// The n-th parameter (from 1), empty past the last.
void Parameter(int n, ShortString<127>& out);

// "C:\BBS\DOORS", or "C:\" for the root; drive 0 is the current drive,
// 1 = A, 3 = C. Reports no error: an invalid drive gives the letter and ":\".
void CurrentDirInto(int drive, char* out, int capacity, int* length);
template <int N>
void CurrentDir(int drive, ShortString<N>& out) {
  CurrentDirInto(drive, out.chars, N, &out.length);
}

// Failures go to PendingError.
void ChangeDir(std::string_view path);
// ChangeDir to a directory of the current drive that is then emptied: a
// symbolic link of that name is refused (5).
void ChangeDirNotLink(std::string_view path);
void MakeDir(std::string_view path);
void RemoveDir(std::string_view path);

// Runs `program` with the command tail (cut to 126 characters) and waits;
// the outcome is not looked at. What the door wrote is delivered first.
void RunCommand(std::string_view program, std::string_view tail);

// Installs break and device-failure handling and opens StandardInput and
// StandardOutput on the standard handles.
void StartServices();
