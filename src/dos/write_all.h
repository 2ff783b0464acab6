// Writing every byte of a buffer to a POSIX descriptor.
//
// write() may take less than it was given (a pipe, a signal arriving) and
// is interrupted by the break and hang-up handlers; every program of ours
// that writes a file or talks to the caller needs the same loop around it.
#pragma once

#include <cstddef>

namespace dos {

// Writes all `size` bytes, retrying after interruptions and short writes.
// False when a write fails; then *error (when not null) is its errno, or
// ENOSPC for a write that took nothing (a full disk on some file systems).
bool WriteAll(int fd, const void* bytes, size_t size, int* error = nullptr);

}  // namespace dos
