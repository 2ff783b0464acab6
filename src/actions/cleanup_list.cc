#include "actions/cleanup_list.h"

#include "actions/found_archive.h"
#include "door/check_sites.h"
#include "dos/ascii_case.h"
#include "dos/dos_error.h"
#include "dos/platform.h"
#include "services/io_errors.h"
#include "services/text_stream.h"

namespace {

TextStream CleanupList;

// "DEL ", the longest ArchiveBase and the extension.
constexpr int kLongestLine = 4 + 255 + 4;

void TakeBackLine(int32_t line_start) { TakeBackPartLine(CleanupList, "KILLARCS.BAT", line_start); }

// The line AddCleanupEntry writes, with its line end.
int CleanupLine(std::string_view extension, char* line) {
  ShortString<255> base;
  ArchiveBase(base);
  int length = 0;
  for (std::string_view piece :
       {std::string_view("DEL "), base.view(), extension, std::string_view("\r\n")}) {
    for (char c : piece) {
      if (length < kLongestLine + 2) line[length++] = c;
    }
  }
  return length;
}

// Where the last copy of `line` begins as a whole line of the open list,
// before any end-of-file mark; -1 when it is not there.
int32_t FindLastLine(dos::Platform& os, dos::Handle list, const char* line, int length) {
  int32_t found = -1;
  int32_t line_start = 0;
  int32_t at = 0;
  int matched = 0;  // bytes of this line that match, or -1 once one does not
  uint8_t chunk[512];
  for (;;) {
    int got = 0;
    if (os.Read(list, chunk, sizeof chunk, &got) != 0 || got == 0) return found;
    for (int i = 0; i < got; ++i, ++at) {
      const char c = static_cast<char>(chunk[i]);
      if (c == 0x1A) return found;
      if (matched >= 0) matched = matched < length && line[matched] == c ? matched + 1 : -1;
      if (c == '\n') {
        if (matched == length) found = line_start;
        line_start = at + 1;
        matched = 0;
      }
    }
  }
}

// Moves what follows the line up over it and cuts the file shorter.
bool CutOut(dos::Platform& os, dos::Handle list, int32_t from, int length) {
  uint8_t chunk[512];
  int32_t read_at = from + length;
  int32_t write_at = from;
  for (;;) {
    int32_t position = 0;
    int got = 0;
    if (os.Seek(list, read_at, dos::SeekFrom::kStart, &position) != 0 ||
        os.Read(list, chunk, sizeof chunk, &got) != 0) {
      return false;
    }
    if (got == 0) break;
    int written = 0;
    if (os.Seek(list, write_at, dos::SeekFrom::kStart, &position) != 0 ||
        os.Write(list, chunk, got, &written) != 0 || written != got) {
      return false;
    }
    read_at += got;
    write_at += got;
  }
  int32_t position = 0;
  return os.Seek(list, write_at, dos::SeekFrom::kStart, &position) == 0 && os.Truncate(list) == 0;
}

}  // namespace

void TakeBackPartLine(TextStream& stream, const char* name, int32_t line_start) {
  dos::Platform& os = dos::CurrentPlatform();
  int error = TakeIoResult();
  if (stream.Mode == StreamMode::kOutput) {
    Close(stream);
    TakeIoResult();
  }
  dos::Handle file = -1;
  if (line_start >= 0 && os.Open(name, dos::Access::kReadWrite, &file) == 0) {
    int32_t at = 0;
    if (os.Seek(file, line_start, dos::SeekFrom::kStart, &at) == 0) os.Truncate(file);
    os.Close(file);
  }
  SetIoError(error);
}

void TakeBackCleanupEntry(std::string_view extension) {
  char line[kLongestLine + 2];
  const int length = CleanupLine(extension, line);
  dos::Platform& os = dos::CurrentPlatform();
  dos::Handle lock = -1;
  if (os.LockFile("KILLARCS.BAT", &lock) != 0) lock = -1;
  dos::Handle list = -1;
  if (os.Open("KILLARCS.BAT", dos::Access::kReadWrite, &list) == 0) {
    const int32_t start = FindLastLine(os, list, line, length);
    if (start >= 0) CutOut(os, list, start, length);
    os.Close(list);
  }
  if (lock >= 0) os.Close(lock);
}

void AddCleanupEntry(std::string_view extension) {
  // The lock also creates a missing file, so that two doors never both
  // create it and the second cut away the first one's line.
  dos::Platform& os = dos::CurrentPlatform();
  dos::Handle lock = -1;
  if (os.LockFile("KILLARCS.BAT", &lock) != 0) lock = -1;

  Bind(CleanupList, "KILLARCS.BAT");
  OpenAppend(CleanupList);
  // Only a missing list is made anew. One that is there but does not open
  // (a device failure, no free handle) keeps the lines it holds: made anew
  // it would lose them, and the files they name would never be deleted.
  int opened = TakeIoResult();
  if (opened == dos::kFileNotFound) {
    OpenWrite(CleanupList);
  } else {
    SetIoError(opened);
  }
  CheckIo(kCleanupListSegment, 0x0010);
  int32_t line_start = -1;
  if (os.Seek(CleanupList.Handle, 0, dos::SeekFrom::kEnd, &line_start) != 0) line_start = -1;

  ShortString<255> base;
  ArchiveBase(base);
  WriteText(CleanupList, "DEL ");
  WriteText(CleanupList, base.view());
  WriteText(CleanupList, extension);
  WriteLineEnd(CleanupList);
  if (PendingError != 0) TakeBackLine(line_start);
  CheckIo(kCleanupListSegment, 0x0020);
  Close(CleanupList);
  if (PendingError != 0) TakeBackLine(line_start);
  CheckIo(kCleanupListSegment, 0x0030);
  if (lock >= 0) os.Close(lock);
}

bool HoldsCleanupEntry(std::string_view extension) {
  ShortString<255> base;
  ArchiveBase(base);
  char wanted[kLongestLine];
  int wanted_length = 0;
  for (std::string_view piece : {std::string_view("DEL "), base.view(), extension}) {
    for (char c : piece) {
      if (wanted_length < kLongestLine) wanted[wanted_length++] = c;
    }
  }

  Bind(CleanupList, "KILLARCS.BAT");
  OpenRead(CleanupList);
  if (TakeIoResult() != 0) return false;
  // Taken only once the list is known to exist, since taking it creates the
  // file; a line another door is writing is then read whole.
  dos::Platform& os = dos::CurrentPlatform();
  dos::Handle lock = -1;
  if (os.LockFile("KILLARCS.BAT", &lock) != 0) lock = -1;
  bool held = false;
  // One character more than the line sought, so that a longer line that
  // begins with it does not pass for it.
  char line[kLongestLine + 1];
  while (!held && !AtEnd(CleanupList) && PendingError == 0) {
    int length = ReadTextInto(CleanupList, line, kLongestLine + 1);
    SkipLine(CleanupList);
    held = dos::SameIgnoringCase(std::string_view(line, static_cast<size_t>(length)),
                                 std::string_view(wanted, static_cast<size_t>(wanted_length)));
  }
  // The list is only read: a failure to read it is no reason to stop, and
  // the answer is then "not held", the safe one.
  if (TakeIoResult() != 0) held = false;
  Close(CleanupList);
  TakeIoResult();
  if (lock >= 0) os.Close(lock);
  return held;
}
