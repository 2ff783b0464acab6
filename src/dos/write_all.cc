/*
 * Repeats write() from where the last call stopped; a size of zero succeeds without a call, and
 * after a failure earlier bytes stay written.
 */
#include "dos/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace dos {

bool WriteAll(int fd, const void* bytes, size_t size, int* error) {
  const char* p = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error != nullptr) *error = n < 0 ? errno : ENOSPC;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace dos
