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

Platform& CurrentPlatform() { return *g_platform; }

void SetPlatform(Platform* platform) { g_platform = platform; }

}  // namespace dos
