// Record locks for the door's shared files: fcntl record locks, which a
// network file system carries between machines, and which the end of the
// process always releases, so that a crash leaves nothing held.
//
// They are open-file-description locks: a classic POSIX lock is dropped by
// the close of any descriptor of the file, and the door opens and closes the
// locked file itself (KILLARCS.BAT) while it holds the lock.
#include "dos/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos/descriptors.h"
#include "dos/dos_error.h"
#include "dos/open_without_waiting.h"
#include "dos/posix_platform.h"
#include "dos/signals.h"

namespace dos {

int LockHostFile(const char* host, Handle* handle) {
  int fd;
  // Only a regular file is locked; anything else (a FIFO) is refused.
  if (int open_error = OpenRegularFile(host, O_RDWR | O_CREAT | O_NOFOLLOW, 0666, &fd);
      open_error != 0) {
    return DosErrorFromErrno(open_error, Request::kOpen);
  }
  if (int moved_error = MoveAtLeast(&fd, kFirstFileHandle); moved_error != 0) {
    return DosErrorFromErrno(moved_error, Request::kOpen);
  }
  struct flock whole_file = {};
  whole_file.l_type = F_WRLCK;
  whole_file.l_whence = SEEK_SET;
  // A break while waiting ends the wait; the door then stops at its next
  // request.
  int result;
  do {
    result = fcntl(fd, F_OFD_SETLKW, &whole_file);
  } while (result != 0 && errno == EINTR && !BreakSignalled());
  if (result != 0) {
    int saved = errno;
    close(fd);
    return DosErrorFromErrno(saved, Request::kOpen);
  }
  *handle = fd;
  return 0;
}

int PosixPlatform::LockFile(const char* path, Handle* handle) {
  char host[kHostPathMax];
  int error = drives_.Resolve(path, host);
  if (error != 0) return error;
  return LockHostFile(host, handle);
}

}  // namespace dos
