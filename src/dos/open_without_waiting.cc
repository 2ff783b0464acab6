/*
 * Opens with O_NONBLOCK first and judges the result by fstat on the descriptor, not by the path,
 * so the file checked is the file opened.
 */
#include "dos/open_without_waiting.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dos {

int OpenWithoutWaiting(const char* path, int flags, mode_t mode, int* fd, struct stat* st) {
  do {
    *fd = open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  } while (*fd < 0 && errno == EINTR);
  if (*fd < 0) return errno;
  if (fstat(*fd, st) != 0) {
    // Saved first, since close may change errno.
    int error = errno;
    close(*fd);
    *fd = -1;
    return error;
  }
  if (S_ISREG(st->st_mode)) fcntl(*fd, F_SETFL, fcntl(*fd, F_GETFL) & ~O_NONBLOCK);
  return 0;
}

// A failed open keeps its own errno: a FIFO opened write-only with no reader gives ENXIO, not
// EACCES.
int OpenRegularFile(const char* path, int flags, mode_t mode, int* fd) {
  struct stat st;
  if (int error = OpenWithoutWaiting(path, flags, mode, fd, &st); error != 0) return error;
  if (!S_ISREG(st.st_mode)) {
    close(*fd);
    *fd = -1;
    return EACCES;
  }
  return 0;
}

}  // namespace dos
