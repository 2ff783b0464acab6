#include "actions/cleanup_list.h"

#include "actions/found_archive.h"
#include "actions/made_files.h"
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
  // Settled here: the way out has nothing more to do for it.
  os.SettleOnEveryWayOut(nullptr, nullptr, 0, nullptr, nullptr);
  dos::Handle lock = -1;
  if (os.LockFile("KILLARCS.BAT", &lock) != 0) lock = -1;
  os.CutLastLine("KILLARCS.BAT", line, length);
  if (lock >= 0) os.Close(lock);
}

void SettleCleanupEntryOnEveryWayOut(std::string_view extension,
                                     const dos::Platform::FileStamp& before) {
  char line[kLongestLine + 2];
  const int length = CleanupLine(extension, line);
  ShortString<255> target;
  ArchiveBase(target);
  target.Append(extension);
  dos::CurrentPlatform().SettleOnEveryWayOut("KILLARCS.BAT", line, length, target.c_str(), &before);
}

void KeepCleanupEntry() {
  dos::CurrentPlatform().SettleOnEveryWayOut(nullptr, nullptr, 0, nullptr, nullptr);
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
    SetIoError(opened, IoRequest::kAppend, "KILLARCS.BAT");
  }
  CheckIo(kCleanupListSegment, 0x0010);
  // Once the list is known to take a line, and before it does.
  MakeMadeRecordIfMissing();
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
