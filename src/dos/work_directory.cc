/*
 * Deletes directory trees with raw system calls and a stack buffer, within a deadline in monotonic
 * milliseconds. The two removing entry points differ in time allowed and in where the path comes
 * from: one takes it from its caller, the other from a static buffer filled beforehand. Both open
 * the top directory and recurse through descriptors.
 */
#include "dos/work_directory.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "dos/drive_map.h"

namespace dos {

namespace {

char g_noted[kHostPathMax];
volatile bool g_has_noted = false;

constexpr long kRemovalBudgetMs = 700;  // of the two seconds a board waits
constexpr int kDepthMax = 8;

long NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

struct LinuxDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

bool IsDotName(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Removes every entry of the open directory; getdents64 and unlinkat, both
// safe in a signal handler. 0, or the errno of an entry that stayed.
int EmptyOpenDirectory(int dir, int depth, long deadline) {
  // Each level of recursion holds its own buffer and descriptor; depths 0 to 8 make at most nine,
  // about 36 KB of stack.
  alignas(8) char buffer[4096];
  int result = 0;
  for (;;) {
    if (NowMs() > deadline) return ETIMEDOUT;
    const long got = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    if (got < 0) return errno;
    if (got == 0) return result;
    for (long at = 0; at < got;) {
      const LinuxDirent64* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
      at += entry->d_reclen;
      if (IsDotName(entry->d_name)) continue;
      if (unlinkat(dir, entry->d_name, 0) == 0) continue;
      // These two errors are how unlinkat reports a directory, so only they lead to the descent
      // below. Another error is kept while the loop goes on to the remaining entries.
      if (errno != EISDIR && errno != EPERM) {
        result = errno;
        continue;
      }
      if (depth >= kDepthMax) {
        result = ENOTEMPTY;
        continue;
      }
      // Opening relative to dir with O_NOFOLLOW keeps the descent inside the tree, even if the
      // name has become a link since the unlink attempt.
      const int below = openat(dir, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (below < 0) {
        result = errno;
        continue;
      }
      const int inner = EmptyOpenDirectory(below, depth + 1, deadline);
      close(below);
      if (inner != 0) result = inner;
      if (unlinkat(dir, entry->d_name, AT_REMOVEDIR) != 0) result = errno;
    }
  }
}

int EmptyBefore(const char* host_dir, bool remove, long deadline) {
  const int dir = open(host_dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return errno;
  int result = EmptyOpenDirectory(dir, 0, deadline);
  close(dir);
  if (result == 0 && remove && rmdir(host_dir) != 0) result = errno;
  return result;
}

}  // namespace

void NoteWorkDirectory(const char* host_dir) {
  // Lowered before the copy and raised after it, so a handler that interrupts strcpy finds nothing
  // noted, not half a path. A path that doesn't fit with its terminator leaves nothing noted.
  g_has_noted = false;
  if (host_dir == nullptr || std::strlen(host_dir) >= sizeof g_noted) return;
  std::strcpy(g_noted, host_dir);
  g_has_noted = true;
}

void RemoveWorkDirectoryNow() {
  if (!g_has_noted) return;
  // Cleared before the work starts, so a handler entering here midway returns at once.
  g_has_noted = false;
  EmptyBefore(g_noted, true, NowMs() + kRemovalBudgetMs);
}

int EmptyHostDirectory(const char* host_dir, bool remove) {
  // Ten budgets make 7000 ms.
  return EmptyBefore(host_dir, remove, NowMs() + 10 * kRemovalBudgetMs);
}

// getdents64 rather than opendir, which would allocate: the door allocates
// nothing once it runs.
bool HostDirectoryHoldsFiles(const char* host_dir) {
  const int dir = open(host_dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  alignas(8) char buffer[4096];
  bool holds = false;
  for (;;) {
    const long got = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    if (got <= 0) break;
    for (long at = 0; at < got && !holds;) {
      const LinuxDirent64* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
      at += entry->d_reclen;
      holds = !IsDotName(entry->d_name);
    }
    if (holds) break;
  }
  close(dir);
  return holds;
}

}  // namespace dos
