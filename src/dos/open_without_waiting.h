// The one way our programs open a host file a caller, an uploader or a
// sysop can name: without waiting. Opening a FIFO waits for its other end,
// for ever when there is none, so every such open asks not to block, looks
// at what it got, and only then goes on.
#pragma once

#include <sys/stat.h>

namespace dos {

// Opens `path` with `flags` (and close-on-exec, no controlling terminal),
// retrying when a signal interrupts. 0 with *fd and *st (what was opened),
// or the errno. A regular file is put back in blocking mode; anything else
// is left non-blocking, so that reading it never waits either.
int OpenWithoutWaiting(const char* path, int flags, mode_t mode, int* fd, struct stat* st);

// The same for a file that must be a regular one (a board's file, a file
// written): a FIFO, socket, device or directory is closed again and
// refused with EACCES.
int OpenRegularFile(const char* path, int flags, mode_t mode, int* fd);

}  // namespace dos
