/*
 * Builds the sysop's log lines in fixed buffers, asking the current platform for host paths and
 * delivery.
 */
#include "services/sysop_note.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "dos/platform.h"

void TellSysop(const char* format, ...) {
  char line[1024] = "quarlo: ";
  const size_t prefix = std::strlen(line);
  va_list args;
  va_start(args, format);
  // The prefix takes 8 of 1024 bytes, so text past 1015 characters is cut.
  std::vsnprintf(line + prefix, sizeof line - prefix, format, args);
  va_end(args);
  dos::CurrentPlatform().ReportToSysop(line);
}

const char* HostPathForSysop(const char* dos_path, char* out, int capacity) {
  if (dos::CurrentPlatform().HostPathOf(dos_path, out, capacity) != 0) {
    std::snprintf(out, static_cast<size_t>(capacity), "%s", dos_path);
  }
  return out;
}
