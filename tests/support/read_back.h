// Everything the file behind a descriptor holds, read from its start with
// pread, so that the descriptor's own offset, where the code under test
// writes, is left where it is.
#pragma once

#include <unistd.h>

#include <string>

namespace quarlo_test {

inline std::string ReadBack(int fd) {
  std::string bytes;
  char buffer[8192];
  ssize_t n;
  for (off_t at = 0; (n = pread(fd, buffer, sizeof buffer, at)) > 0; at += n) {
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

}  // namespace quarlo_test
