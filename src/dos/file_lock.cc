// Record locks for the door's shared files: POSIX fcntl locks, which a
// network file system carries between machines, and which the end of the
// process always releases, so that a crash leaves nothing held.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "dos/dos_error.h"
#include "dos/posix_platform.h"

namespace dos {

int PosixPlatform::LockFile(const char* path, Handle* handle) {
  char host[kHostPathMax];
  int error = drives_.Resolve(path, host);
  if (error != 0) return error;
  int fd;
  do {
    fd = open(host, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return DosErrorFromErrno(errno, Request::kOpen);
  if (fd < 5) {
    // Handles 0 to 4 are the standard ones.
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 5);
    close(fd);
    if (moved < 0) return DosErrorFromErrno(errno, Request::kOpen);
    fd = moved;
  }
  struct flock whole_file = {};
  whole_file.l_type = F_WRLCK;
  whole_file.l_whence = SEEK_SET;
  // A break while waiting ends the wait; the door then stops at its next
  // request, which releases nothing it does not hold.
  if (fcntl(fd, F_SETLKW, &whole_file) != 0) {
    int saved = errno;
    close(fd);
    return DosErrorFromErrno(saved, Request::kOpen);
  }
  *handle = fd;
  return 0;
}

}  // namespace dos
