#include "dos/pending_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dos/drive_map.h"
#include "dos/made_record.h"

namespace dos {

namespace {

constexpr int kLineMax = 512;

struct PendingLine {
  char list[kHostPathMax];
  char target[kHostPathMax];
  char line[kLineMax];
  int length;
  bool existed;
  int64_t size;
  int64_t modified;
  // The same, written to the record file beside the list while the line is
  // pending: a door killed outright (SIGKILL, power) settles nothing, and
  // the nightly event, which finds the note under the work lock, knows
  // from it whether the file is that door's work.
  char note[kLineMax + 64];
  int note_length;
};

PendingLine g_pending;
volatile bool g_has_pending = false;

bool StillAsBefore(const PendingLine& p, struct stat* now) {
  if (lstat(p.target, now) != 0) return !p.existed;
  const int64_t modified =
      static_cast<int64_t>(now->st_mtim.tv_sec) * 1000000000 + now->st_mtim.tv_nsec;
  return p.existed && now->st_size == p.size && modified == p.modified;
}

// The list's lock as a door takes it, tried for a fraction of a second.
bool LockForAWhile(int fd) {
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  for (int round = 0; round < 30; ++round) {
    if (fcntl(fd, F_OFD_SETLK, &whole) == 0) return true;
    struct timespec pause = {0, 10 * 1000000L};
    nanosleep(&pause, nullptr);
  }
  return false;
}

// The record file beside the list: its directory and the record's name.
bool RecordPath(const char* list, char* out) {
  const char* slash = std::strrchr(list, '/');
  if (slash == nullptr) return false;
  const size_t dir = static_cast<size_t>(slash - list) + 1;
  const size_t name = std::strlen(kMadeRecordName);
  if (dir + name + 1 > kHostPathMax) return false;
  std::memcpy(out, list, dir);
  std::memcpy(out + dir, kMadeRecordName, name + 1);
  return true;
}

void Record(const PendingLine& p, const struct stat& now) {
  char path[kHostPathMax];
  if (!RecordPath(p.list, path) || p.length < 6) return;
  // The DEL line's path: after "DEL ", before the line end.
  const char* name = p.line + 4;
  const int name_length = p.length - 4 - 2;
  char record[kLineMax + 48];
  const int64_t modified =
      static_cast<int64_t>(now.st_mtim.tv_sec) * 1000000000 + now.st_mtim.tv_nsec;
  int length = FormatMadeRecord(now.st_size, modified,
                                std::string_view(name, static_cast<size_t>(name_length)), record,
                                static_cast<int>(sizeof record) - 2);
  if (length == 0) return;
  record[length++] = '\r';
  record[length++] = '\n';
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return;
  // One write of a short line to a file opened to append: whole or not at
  // all, as a handler can do no better.
  const ssize_t written = write(fd, record, static_cast<size_t>(length));
  (void)written;
  close(fd);
}

// Cuts this door's note out of the record file; the list's lock is held.
void CutNote(const PendingLine& p) {
  char path[kHostPathMax];
  if (p.note_length <= 0 || !RecordPath(p.list, path)) return;
  const int fd = open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  CutLastLine(fd, p.note, p.note_length);
  close(fd);
}

// Under the list's lock, as every change of the record file but an append.
void CutNoteUnderLock(const PendingLine& p) {
  if (p.note_length <= 0) return;
  const int fd = open(p.list, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  if (LockForAWhile(fd)) CutNote(p);
  close(fd);
}

void WriteNote(PendingLine* p) {
  p->note_length = 0;
  char path[kHostPathMax];
  if (!RecordPath(p->list, path) || p->length < 6) return;
  const std::string_view name(p->line + 4, static_cast<size_t>(p->length - 4 - 2));
  int length = FormatPendingRecord(p->existed, p->size, p->modified, name, p->note,
                                   static_cast<int>(sizeof p->note) - 2);
  if (length == 0) return;
  p->note[length++] = '\r';
  p->note[length++] = '\n';
  // Not made here: the door makes the record file with its first line, which
  // counts the list's lines from before any record.
  const int fd = open(path, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  if (write(fd, p->note, static_cast<size_t>(length)) == length) p->note_length = length;
  close(fd);
}

}  // namespace

void NotePendingLine(const char* list_host, const char* line, int length, const char* target_host,
                     bool existed, int64_t size, int64_t modified) {
  if (g_has_pending) {
    g_has_pending = false;
    CutNoteUnderLock(g_pending);
  }
  if (list_host == nullptr || length <= 0 || length > kLineMax ||
      std::strlen(list_host) >= kHostPathMax || std::strlen(target_host) >= kHostPathMax) {
    return;
  }
  std::strcpy(g_pending.list, list_host);
  std::strcpy(g_pending.target, target_host);
  std::memcpy(g_pending.line, line, static_cast<size_t>(length));
  g_pending.length = length;
  g_pending.existed = existed;
  g_pending.size = size;
  g_pending.modified = modified;
  WriteNote(&g_pending);
  g_has_pending = true;
}

void SettlePendingLineNow() {
  if (!g_has_pending) return;
  g_has_pending = false;
  const int fd = open(g_pending.list, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  if (LockForAWhile(fd)) {
    struct stat now;
    if (StillAsBefore(g_pending, &now)) {
      CutLastLine(fd, g_pending.line, g_pending.length);
    } else {
      Record(g_pending, now);
    }
    CutNote(g_pending);
  }
  close(fd);  // and the lock with it
}

int CutLastLine(int fd, const char* line, int length) {
  char chunk[4096];
  off_t found = -1;
  off_t line_start = 0;
  off_t at = 0;
  int matched = 0;  // bytes of this line that match, or -1 once one does not
  bool ended = false;
  while (!ended) {
    const ssize_t got = pread(fd, chunk, sizeof chunk, at);
    if (got < 0) return errno;
    if (got == 0) break;
    for (ssize_t i = 0; i < got; ++i, ++at) {
      const char c = chunk[i];
      if (c == 0x1A) {
        ended = true;
        break;
      }
      if (matched >= 0) matched = matched < length && line[matched] == c ? matched + 1 : -1;
      if (c == '\n') {
        if (matched == length) found = line_start;
        line_start = at + 1;
        matched = 0;
      }
    }
  }
  if (found < 0) return ENOENT;
  // What follows moves up over the line, and the file gets shorter.
  off_t read_at = found + length;
  off_t write_at = found;
  for (;;) {
    const ssize_t got = pread(fd, chunk, sizeof chunk, read_at);
    if (got < 0) return errno;
    if (got == 0) break;
    if (pwrite(fd, chunk, static_cast<size_t>(got), write_at) != got) return errno;
    read_at += got;
    write_at += got;
  }
  return ftruncate(fd, write_at) == 0 ? 0 : errno;
}

}  // namespace dos
