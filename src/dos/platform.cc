#include "dos/platform.h"

#include "dos/dos_error.h"

namespace dos {

namespace {
Platform* g_platform = nullptr;
}  // namespace

// A platform without host paths (a test's) has no drop file elsewhere and
// no log to write to.
int Platform::OpenHostFile(const char*, Handle*) { return kFileNotFound; }
int Platform::HostPathOf(const char*, char*, int) { return kInvalidDrive; }
void Platform::ReportToSysop(const char*) {}

int Platform::CutLastLine(const char*, const char*, int) { return kAccessDenied; }

// Without the time of the directory entry, the size alone.
int Platform::StampFile(const char* path, FileStamp* stamp) {
  *stamp = FileStamp();
  Handle handle = -1;
  const int error = Open(path, Access::kRead, &handle);
  if (error == kFileNotFound || error == kPathNotFound) return 0;
  if (error != 0) return error;
  int32_t size = 0;
  const int seek_error = Seek(handle, 0, SeekFrom::kEnd, &size);
  Close(handle);
  if (seek_error != 0) return seek_error;
  stamp->exists = true;
  stamp->size = size;
  return 0;
}

Platform& CurrentPlatform() { return *g_platform; }

void SetPlatform(Platform* platform) { g_platform = platform; }

}  // namespace dos
