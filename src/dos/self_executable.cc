/*
 * Reads the kernel's link to the running program; readlink's count, not a terminator, gives the
 * length.
 */
#include "dos/self_executable.h"

#include <limits.h>
#include <unistd.h>

namespace dos {

std::string SelfExecutable() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace dos
