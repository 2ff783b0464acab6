/*
 * Checks that a host errno and the DOS request that met it together choose one DOS error code. One
 * table feeds one loop, and an errno comes up under several requests where the request can change
 * the answer: ENOENT gives kFileNotFound for kOpen but kPathNotFound for kChangeDir.
 */
#include "dos/dos_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace dos {
namespace {

struct Case {
  int errno_value;
  Request request;
  int expected;
};

TEST(DosErrorFromErrno, Table) {
  // EPIPE is kWriteFault for kWrite but kGeneralFailure for kRead, and EIO is kReadFault for kRead
  // alone among its three rows. Errno 0 and the unknown 99999 must still come back as an error,
  // kGeneralFailure.
  const Case cases[] = {
      {ENOENT, Request::kOpen, kFileNotFound},
      {ENOENT, Request::kCreate, kFileNotFound},
      {ENOENT, Request::kChangeDir, kPathNotFound},
      {ENOENT, Request::kMakeDir, kPathNotFound},
      {ENOENT, Request::kRemoveDir, kPathNotFound},
      {ENOTDIR, Request::kOpen, kPathNotFound},
      {ENOTDIR, Request::kRemoveDir, kPathNotFound},
      {ENAMETOOLONG, Request::kOpen, kPathNotFound},
      {EMFILE, Request::kOpen, kTooManyOpenFiles},
      {ENFILE, Request::kCreate, kTooManyOpenFiles},
      {EACCES, Request::kOpen, kAccessDenied},
      {EPERM, Request::kRemoveDir, kAccessDenied},
      {EEXIST, Request::kMakeDir, kAccessDenied},
      {EISDIR, Request::kCreate, kAccessDenied},
      {ENOTEMPTY, Request::kRemoveDir, kAccessDenied},
      {EEXIST, Request::kRemoveDir, kAccessDenied},  // what some file systems say for non-empty
      {EROFS, Request::kCreate, kWriteProtected},
      {EROFS, Request::kMakeDir, kWriteProtected},
      {EPIPE, Request::kWrite, kWriteFault},
      {ECONNRESET, Request::kWrite, kWriteFault},
      {EPIPE, Request::kRead, kGeneralFailure},
      {EIO, Request::kRead, kReadFault},
      {EIO, Request::kWrite, kGeneralFailure},
      {EIO, Request::kClose, kGeneralFailure},
      {ENOSPC, Request::kWrite, kDiskWriteError},
      {ENOSPC, Request::kClose, kDiskWriteError},
      {EDQUOT, Request::kWrite, kDiskWriteError},
      {EFBIG, Request::kWrite, kDiskWriteError},
      {EBADF, Request::kWrite, kGeneralFailure},
      {EINVAL, Request::kSeek, kGeneralFailure},
      {0, Request::kOpen, kGeneralFailure},
      {99999, Request::kRead, kGeneralFailure},
  };
  for (const Case& c : cases) {
    // A failed row does not end the loop, and the message carries its errno and request because
    // the rows share one source line.
    EXPECT_EQ(c.expected, DosErrorFromErrno(c.errno_value, c.request))
        << "errno " << c.errno_value << " request " << static_cast<int>(c.request);
  }
}

}  // namespace
}  // namespace dos
