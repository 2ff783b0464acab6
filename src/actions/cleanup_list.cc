#include "actions/cleanup_list.h"

#include "actions/command_runner.h"
#include "door/check_sites.h"
#include "dos/platform.h"
#include "services/io_errors.h"
#include "services/text_stream.h"

namespace {
TextStream CleanupList;
}  // namespace

void AddCleanupEntry(std::string_view extension) {
  // The lock also creates a missing file, so that two doors never both
  // create it and the second cut away the first one's line.
  dos::Platform& os = dos::CurrentPlatform();
  dos::Handle lock = -1;
  if (os.LockFile("KILLARCS.BAT", &lock) != 0) lock = -1;

  Bind(CleanupList, "KILLARCS.BAT");
  OpenAppend(CleanupList);
  if (TakeIoResult() != 0) {
    OpenWrite(CleanupList);
    CheckIo(kCleanupListSegment, 0x0010);
  }
  ShortString<255> base;
  ArchiveBase(base);
  WriteText(CleanupList, "DEL ");
  WriteText(CleanupList, base.view());
  WriteText(CleanupList, extension);
  WriteLineEnd(CleanupList);
  CheckIo(kCleanupListSegment, 0x0020);
  Close(CleanupList);
  CheckIo(kCleanupListSegment, 0x0030);
  if (lock >= 0) os.Close(lock);
}
