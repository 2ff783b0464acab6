/*
 * Makes a file with no directory entry, then links it under a generated name once the caller has
 * finished writing through the same descriptor. The link call refuses a name that exists, so a
 * collision costs another attempt and never replaces a file.
 */
#include "dos/unnamed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace dos {

int OpenUnnamed(const std::string& directory, unsigned mode, int* fd) {
  *fd = open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  return *fd >= 0 ? 0 : errno;
}

int NameUnnamed(int fd, const std::string& prefix, std::string* name) {
  static const char kCharacters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  char through_proc[64];
  snprintf(through_proc, sizeof through_proc, "/proc/self/fd/%d", fd);
  unsigned seed = static_cast<unsigned>(getpid()) * 2654435761u ^
                  static_cast<unsigned>(time(nullptr)) ^ static_cast<unsigned>(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Resolved against the current directory, so the prefix has to carry the directory part
    // itself.
    std::string candidate = prefix;
    for (int i = 0; i < 6; ++i) {
      seed = seed * 1103515245u + 12345u;
      // The low bits of such a generator repeat quickly, so higher ones pick the character.
      candidate += kCharacters[(seed >> 16) % 62];
    }
    if (linkat(AT_FDCWD, through_proc, AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      *name = candidate;
      return 0;
    }
    // Without /proc: the call that needs the right to look up any file.
    if (errno != EEXIST && linkat(fd, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0) {
      *name = candidate;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace dos
