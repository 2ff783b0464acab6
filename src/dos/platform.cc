#include "dos/platform.h"

namespace dos {

namespace {
Platform* g_platform = nullptr;
}  // namespace

Platform& CurrentPlatform() { return *g_platform; }

void SetPlatform(Platform* platform) { g_platform = platform; }

}  // namespace dos
