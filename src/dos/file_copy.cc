#include "dos/file_copy.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include "dos/write_all.h"

namespace dos {

namespace {

// One request to the kernel at most this long, so that a signal is seen
// between requests however large the file.
constexpr uint64_t kKernelStep = 8u << 20;

// A kernel copy that failed for want of room fails the same way through
// the buffer; any other refusal (EXDEV, EINVAL, ENOSYS, EOPNOTSUPP, EBADF
// for an output opened to append, or an error that could be the read's or
// the write's) is tried again through the buffer, which tells a failed
// read from a failed write.
bool NoRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// Tries the kernel's copy; false when the rest must go through the buffer.
bool KernelCopy(int from, uint64_t* from_offset, int to, uint64_t length, CopyOutcome* outcome) {
  while (outcome->copied < length) {
    uint64_t left = length - outcome->copied;
    size_t step = static_cast<size_t>(left < kKernelStep ? left : kKernelStep);
    loff_t at = from_offset != nullptr ? static_cast<loff_t>(*from_offset) : 0;
    ssize_t n = copy_file_range(from, from_offset != nullptr ? &at : nullptr, to, nullptr, step, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (!NoRoom(errno)) return false;
      outcome->write_error = errno;
      return true;
    }
    // Nothing at all: the end of the input, or a file (of /proc, say)
    // whose size the kernel does not know; a read tells which.
    if (n == 0) return false;
    outcome->copied += static_cast<uint64_t>(n);
    if (from_offset != nullptr) *from_offset += static_cast<uint64_t>(n);
  }
  return true;
}

void BufferCopy(int from, uint64_t* from_offset, int to, uint64_t length, CopyOutcome* outcome) {
  char buffer[64 * 1024];
  while (outcome->copied < length) {
    uint64_t left = length - outcome->copied;
    size_t want = left < sizeof buffer ? static_cast<size_t>(left) : sizeof buffer;
    ssize_t n = from_offset != nullptr ? pread(from, buffer, want, static_cast<off_t>(*from_offset))
                                       : read(from, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      outcome->read_error = errno;
      return;
    }
    if (n == 0) return;
    if (!WriteAll(to, buffer, static_cast<size_t>(n), &outcome->write_error)) return;
    outcome->copied += static_cast<uint64_t>(n);
    if (from_offset != nullptr) *from_offset += static_cast<uint64_t>(n);
  }
}

}  // namespace

CopyOutcome CopyFileBytes(int from, uint64_t* from_offset, int to, uint64_t length) {
  CopyOutcome outcome;
  if (!KernelCopy(from, from_offset, to, length, &outcome)) {
    BufferCopy(from, from_offset, to, length, &outcome);
  }
  return outcome;
}

}  // namespace dos
