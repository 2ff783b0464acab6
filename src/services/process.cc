/*
 * Gives the door its DOS-style process and directory services on top of the current platform.
 * Paths and command texts arrive as string views and are copied into bounded, terminated strings
 * before the platform sees them. Directory calls pass their result to SetIoError, so callers look
 * at PendingError instead of a return value. StartServices must run before the rest, as it opens
 * the streams that output and error reports go through.
 */
#include "services/process.h"

#include "dos/dos_error.h"
#include "dos/platform.h"
#include "services/io_errors.h"
#include "services/text_stream.h"

namespace {

constexpr int kPathMax = 127;
constexpr int kProgramMax = 79;
constexpr int kTailMax = 126;

dos::Platform& Os() { return dos::CurrentPlatform(); }

// Finds the n-th parameter (from 1) in the tail; false past the last.
bool FindParameter(int n, const char** start, int* length) {
  const char* p = Os().CommandTail();
  int index = 0;
  while (*p) {
    while (*p && static_cast<unsigned char>(*p) <= ' ') ++p;
    if (!*p) break;
    const char* begin = p;
    while (static_cast<unsigned char>(*p) > ' ') ++p;
    // Each call counts again from the start of the tail. The result points into the tail and has
    // no terminator of its own, hence the separate length.
    if (++index == n) {
      *start = begin;
      *length = static_cast<int>(p - begin);
      return true;
    }
  }
  return false;
}

// A zero-terminated copy of `path`, cut to the DOS limit.
struct DosPath {
  explicit DosPath(std::string_view path) { text.Set(path.substr(0, kPathMax)); }
  ShortString<kPathMax> text;
};

}  // namespace

int ParameterCount() {
  int count = 0;
  const char* start;
  int length;
  while (FindParameter(count + 1, &start, &length)) ++count;
  return count;
}

void Parameter(int n, ShortString<127>& out) {
  const char* start;
  int length;
  // Clearing first makes n below 1 or past the last give an empty text.
  out.Clear();
  if (n >= 1 && FindParameter(n, &start, &length)) out.Set(std::string_view(start, length));
}

void CurrentDirInto(int drive, char* out, int capacity, int* length) {
  // CurrentDrive counts from 0 but GetCurrentDir from 1, so C is 2 there and 3 here, and '@' + 3
  // is 'C'.
  int number = drive == 0 ? Os().CurrentDrive() + 1 : drive;
  char text[3 + 256];
  int n = 0;
  text[n++] = static_cast<char>('@' + number);
  text[n++] = ':';
  text[n++] = '\\';
  char dir[256];
  if (Os().GetCurrentDir(number, dir, sizeof dir) == 0) {
    for (const char* p = dir; *p && n < static_cast<int>(sizeof text); ++p) text[n++] = *p;
  }
  if (n > capacity) n = capacity;
  for (int i = 0; i < n; ++i) out[i] = text[i];
  // The terminator comes on top of `capacity`, so `out` must have room for capacity + 1
  // characters.
  out[n] = 0;
  *length = n;
}

void ChangeDir(std::string_view path) {
  if (path.empty()) return;
  DosPath dos_path(path);
  if (path.size() >= 2 && path[1] == ':') {
    // Clearing bit 0x20 makes the letter upper case: 'c' (0x63) becomes 'C' (0x43), drive 2.
    int drive = (static_cast<unsigned char>(path[0]) & ~0x20) - 'A';
    Os().SelectDrive(drive);
    // Reading the drive back is how a refused letter is noticed. Once changed, the drive stays
    // changed even when the directory step below fails.
    if (Os().CurrentDrive() != drive) {
      SetIoError(dos::kInvalidDrive, IoRequest::kChangeDir, path);
      return;
    }
    // "D:" alone selects the drive and leaves its directory as it was.
    if (path.size() == 2) return;
  }
  SetIoError(Os().ChangeDir(dos_path.text.c_str()), IoRequest::kChangeDir, path);
}

void ChangeDirNotLink(std::string_view path) {
  DosPath dos_path(path);
  SetIoError(Os().ChangeDirNotLink(dos_path.text.c_str()), IoRequest::kChangeDir, path);
}

void MakeDir(std::string_view path) {
  DosPath dos_path(path);
  SetIoError(Os().MakeDir(dos_path.text.c_str()), IoRequest::kMakeDir, path);
}

void RemoveDir(std::string_view path) {
  DosPath dos_path(path);
  SetIoError(Os().RemoveDir(dos_path.text.c_str()), IoRequest::kRemoveDir, path);
}

void RunCommand(std::string_view program, std::string_view tail) {
  ShortString<kProgramMax> program_text;
  program_text.Set(program);
  ShortString<kTailMax> tail_text;
  tail_text.Set(tail);
  // The program writes to the same output: what the door wrote comes first
  // also where standard output is a file.
  Flush(StandardOutput);
  Os().Execute(program_text.c_str(), tail_text.c_str());
}

void StartServices() {
  Os().InstallHandlers();
  Bind(StandardInput, "");
  OpenRead(StandardInput);
  Bind(StandardOutput, "");
  OpenWrite(StandardOutput);
  // The door's first step starts with no error pending, whatever the opens above left behind.
  PendingError = 0;
}
