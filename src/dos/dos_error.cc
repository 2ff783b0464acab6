#include "dos/dos_error.h"

#include <cerrno>

namespace dos {

namespace {

// Which requests a row applies to; kAny matches them all.
enum RequestSet : unsigned {
  kAny = ~0u,
  kReadOnly = 1u << static_cast<unsigned>(Request::kRead),
  kWriteOnly = 1u << static_cast<unsigned>(Request::kWrite),
  kDirectories = (1u << static_cast<unsigned>(Request::kChangeDir)) |
                 (1u << static_cast<unsigned>(Request::kMakeDir)) |
                 (1u << static_cast<unsigned>(Request::kRemoveDir)),
};

struct Row {
  int errno_value;
  unsigned requests;
  int dos_error;
};

// The first row that matches both the errno and the request wins, so the
// request-specific rows stand before the general ones.
constexpr Row kTable[] = {
    // A directory request names a directory: DOS calls a missing one
    // "path not found", never "file not found".
    {ENOENT, kDirectories, kPathNotFound},
    {ENOENT, kAny, kFileNotFound},
    {ENOTDIR, kAny, kPathNotFound},
    {ENAMETOOLONG, kAny, kPathNotFound},
    {EMFILE, kAny, kTooManyOpenFiles},
    {ENFILE, kAny, kTooManyOpenFiles},
    {EACCES, kAny, kAccessDenied},
    {EPERM, kAny, kAccessDenied},
    {EEXIST, kAny, kAccessDenied},
    {EISDIR, kAny, kAccessDenied},
    {ENOTEMPTY, kAny, kAccessDenied},
    {EROFS, kAny, kWriteProtected},
    // The caller's connection is gone: DOS would have met a write fault.
    {EPIPE, kWriteOnly, kWriteFault},
    {ECONNRESET, kWriteOnly, kWriteFault},
    // A read that the medium fails is what DOS reports as a read fault; any
    // other I/O error is a general failure.
    {EIO, kReadOnly, kReadFault},
    {EIO, kAny, kGeneralFailure},
    // The disk is full: what DOS shows as a short write.
    {ENOSPC, kAny, kDiskWriteError},
    {EDQUOT, kAny, kDiskWriteError},
    {EFBIG, kAny, kDiskWriteError},
};

}  // namespace

int DosErrorFromErrno(int errno_value, Request request) {
  const unsigned bit = 1u << static_cast<unsigned>(request);
  for (const Row& row : kTable) {
    if (row.errno_value == errno_value && (row.requests & bit) != 0) return row.dos_error;
  }
  return kGeneralFailure;
}

}  // namespace dos
