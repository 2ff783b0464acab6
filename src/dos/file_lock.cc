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
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "dos/descriptors.h"
#include "dos/dos_error.h"
#include "dos/open_without_waiting.h"
#include "dos/posix_platform.h"
#include "dos/signals.h"

namespace dos {

namespace {

int OpenToLock(const char* host, int* fd) {
  // Only a regular file is locked; anything else (a FIFO) is refused.
  if (int open_error = OpenRegularFile(host, O_RDWR | O_CREAT | O_NOFOLLOW, 0666, fd);
      open_error != 0) {
    return DosErrorFromErrno(open_error, Request::kOpen);
  }
  if (int moved_error = MoveAtLeast(fd, kFirstFileHandle); moved_error != 0) {
    return DosErrorFromErrno(moved_error, Request::kOpen);
  }
  return 0;
}

struct flock WholeFile(short type) {
  struct flock whole_file = {};
  whole_file.l_type = type;
  whole_file.l_whence = SEEK_SET;
  return whole_file;
}

void Sleep(long milliseconds) {
  struct timespec pause = {0, milliseconds * 1000000L};
  nanosleep(&pause, nullptr);
}

}  // namespace

int TryLockHostFile(const char* host, Handle* handle, bool* busy) {
  *busy = false;
  int fd;
  if (int error = OpenToLock(host, &fd); error != 0) return error;
  struct flock whole_file = WholeFile(F_WRLCK);
  if (fcntl(fd, F_OFD_SETLK, &whole_file) != 0) {
    const int saved = errno;
    close(fd);
    *busy = saved == EAGAIN || saved == EACCES;
    return *busy ? kAccessDenied : DosErrorFromErrno(saved, Request::kOpen);
  }
  *handle = fd;
  return 0;
}

bool LockedElsewhere(const char* host) {
  const int fd = open(host, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock probe = WholeFile(F_WRLCK);
  const bool locked = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  close(fd);
  return locked;
}

int LockHostFile(const char* host, Handle* handle) {
  int fd;
  if (int error = OpenToLock(host, &fd); error != 0) return error;
  struct flock whole_file = WholeFile(F_WRLCK);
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

namespace {

// A caller's line that shows its caller going: a socket or a terminal. A
// pipe's end is only where a script's input stops.
bool LiveLine() {
  struct stat st;
  return fstat(kStdInput, &st) == 0 && (S_ISSOCK(st.st_mode) || isatty(kStdInput));
}

}  // namespace

// The door's waits end on a hang-up as every other wait of it does: a wait
// in the kernel would not see a socket's caller go (no signal comes), and a
// SIGHUP just before it would be missed. So the door tries, and looks at
// the caller's line between tries.
int PosixPlatform::LockFile(const char* path, Handle* handle) {
  char host[kHostPathMax];
  int error = drives_.Resolve(path, host);
  if (error != 0) return error;
  for (;;) {
    bool busy = false;
    error = TryLockHostFile(host, handle, &busy);
    if (!busy) return error;
    if (BreakSignalled() || HangupSignalled() || console_.at_end() ||
        (LiveLine() && console_.HungUp())) {
      return kAccessDenied;
    }
    Sleep(20);
  }
}

}  // namespace dos
