#include "actions/foreign_target.h"

#include "actions/cleanup_list.h"
#include "actions/found_archive.h"
#include "actions/made_files.h"
#include "door/check_sites.h"
#include "door/door_state.h"
#include "dos/dos_error.h"
#include "dos/platform.h"
#include "services/io_errors.h"
#include "services/text_stream.h"

namespace {

// Only "no such file" and "no such directory" say that the name is free:
// a file that cannot be opened for any other reason is still there. The
// platform is asked directly, since a stream's name would cut a long path.
bool TargetExists(std::string_view extension) {
  ShortString<255> path;
  ArchiveBase(path);
  path.Append(extension);
  dos::Platform& os = dos::CurrentPlatform();
  dos::Handle handle = -1;
  int result = os.Open(path.c_str(), dos::Access::kRead, &handle);
  if (result == 0) os.Close(handle);
  return result != dos::kFileNotFound && result != dos::kPathNotFound;
}

}  // namespace

bool RefuseForeignTarget(std::string_view extension) {
  if (!TargetExists(extension)) return false;
  if (HoldsCleanupEntry(extension) && IsRecordedAsMade(extension)) return false;
  WriteLineEnd(StandardOutput);
  CheckIo(kForeignTargetSegment, 0x0010);
  WriteText(StandardOutput, "          Sorry,  ");
  WriteText(StandardOutput, Door.ArchiveName.view());
  WriteText(StandardOutput, extension);
  WriteText(StandardOutput, " is already in the file area - not converted.");
  WriteLineEnd(StandardOutput);
  CheckIo(kForeignTargetSegment, 0x0020);
  // The next menu clears the screen: the caller reads this first.
  WriteLineEnd(StandardOutput);
  CheckIo(kForeignTargetSegment, 0x0030);
  WriteText(StandardOutput, "                 Press [ENTER] to continue");
  WriteLineEnd(StandardOutput);
  CheckIo(kForeignTargetSegment, 0x0040);
  SkipLine(StandardInput);
  CheckIo(kForeignTargetSegment, 0x0050);
  return true;
}
