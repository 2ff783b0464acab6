/*
 * Recognises the caller's line by device and inode, not by descriptor number, so a duplicate of
 * the descriptor still matches. Both functions work from one identity, fixed at the first call, so
 * a later redirection of standard output does not change it.
 */
#include "dos/caller_line.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace dos {

namespace {

constexpr char kLineVariable[] = "QUARLO_CALLER_LINE";

struct CallerLine {
  bool known = false;      // dev and ino name the caller's line
  bool inherited = false;  // as named in the environment
  dev_t dev = 0;
  ino_t ino = 0;
};

// Found once, on first use.
const CallerLine& Line() {
  static const CallerLine line = [] {
    CallerLine found;
    unsigned long long dev = 0;
    unsigned long long ino = 0;
    const char* named = std::getenv(kLineVariable);
    // Both numbers must parse, as "5:12" gives device 5 and inode 12; otherwise standard output is
    // taken.
    if (named != nullptr && std::sscanf(named, "%llu:%llu", &dev, &ino) == 2) {
      found = {true, true, static_cast<dev_t>(dev), static_cast<ino_t>(ino)};
      return found;
    }
    struct stat st;
    if (fstat(1, &st) == 0) found = {true, false, st.st_dev, st.st_ino};
    return found;
  }();
  return line;
}

}  // namespace

void NameCallerLine() {
  static bool named = false;
  const CallerLine& line = Line();
  // An inherited name stays as it is, or a program writing into a pipe would name that pipe as the
  // line.
  if (named || line.inherited || !line.known) return;
  named = true;
  char text[64];
  std::snprintf(text, sizeof text, "%llu:%llu", static_cast<unsigned long long>(line.dev),
                static_cast<unsigned long long>(line.ino));
  setenv(kLineVariable, text, 1);
}

bool IsCallerLine(int fd) {
  const CallerLine& line = Line();
  struct stat st;
  return line.known && fstat(fd, &st) == 0 && st.st_dev == line.dev && st.st_ino == line.ino;
}

}  // namespace dos
