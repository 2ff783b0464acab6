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

// Cuts the list back to `line_start` bytes after the line failed to go out
// whole (a full disk takes part of it), so that the nightly event never
// meets half a line. The failure stays pending for the caller's check.
void TakeBackLine(dos::Platform& os, int32_t line_start) {
  int error = TakeIoResult();
  if (CleanupList.Mode == StreamMode::kOutput) {
    Close(CleanupList);
    TakeIoResult();
  }
  dos::Handle list = -1;
  if (line_start >= 0 && os.Open("KILLARCS.BAT", dos::Access::kReadWrite, &list) == 0) {
    int32_t at = 0;
    if (os.Seek(list, line_start, dos::SeekFrom::kStart, &at) == 0) os.Truncate(list);
    os.Close(list);
  }
  SetIoError(error);
}

}  // namespace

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
    SetIoError(opened, IoRequest::kAppend, "KILLARCS.BAT");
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
  if (PendingError != 0) TakeBackLine(os, line_start);
  CheckIo(kCleanupListSegment, 0x0020);
  Close(CleanupList);
  if (PendingError != 0) TakeBackLine(os, line_start);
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
