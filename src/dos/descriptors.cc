/*
 * Moves, copies and opens descriptors by number; fcntl copies and pipes close on exec, while dup2
 * copies stay open across it.
 */
#include "dos/descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dos {

int MoveAtLeast(int* fd, int lowest) {
  if (*fd >= lowest) return 0;
  const int moved = fcntl(*fd, F_DUPFD_CLOEXEC, lowest);
  const int error = moved < 0 ? errno : 0;  // before close can change it
  close(*fd);
  *fd = moved;
  return error;
}

int DuplicateAtLeast(int fd, int lowest) { return fcntl(fd, F_DUPFD_CLOEXEC, lowest); }

void MoveTo(int fd, int target) {
  // Without this test the close below would lose the descriptor.
  if (fd == target) return;
  dup2(fd, target);
  close(fd);
}

void CopyTo(int fd, int target) {
  if (fd != target) dup2(fd, target);
}

void CloseDescriptor(int fd) {
  if (fd >= 0) close(fd);
}

int MakePipe(int ends[2]) { return pipe2(ends, O_CLOEXEC) == 0 ? 0 : errno; }

void OpenMissingStandardHandles() {
  for (int fd = 0; fd <= 2; ++fd) {
    // open takes the lowest free number, so going up from 0 fills each gap with its own number.
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) return;
  }
}

}  // namespace dos
