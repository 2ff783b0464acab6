/*
 * Turns a caller's silence into a hang-up. The limit is read from the environment, and so is the
 * door's process number, which NameTheDoor sets for the programs started after it. EndIdleCaller
 * sends that process SIGHUP, or raises it here when there is no other process to signal.
 */
#include "dos/idle_limit.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "dos/sysop_log.h"

namespace dos {

namespace {

constexpr double kDefaultMinutes = 10;
constexpr char kDoorVariable[] = "QUARLO_DOOR_PID";

}  // namespace

long MonotonicMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

int IdleLimitMilliseconds() {
  // Worked out once, at the first call, so a later change of the variable has no effect; 0.5 gives
  // 30000.
  static const int limit = [] {
    double minutes = kDefaultMinutes;
    if (const char* text = std::getenv("QUARLO_IDLE_MINUTES"); text != nullptr && *text != 0) {
      char* end = nullptr;
      const double value = std::strtod(text, &end);
      // A value that is no number keeps the default rather than none.
      if (end != text && *end == 0 && value >= 0) minutes = value;
    }
    if (minutes <= 0) return -1;
    const double ms = minutes * 60 * 1000;
    // Capped before the cast, because converting a double beyond the range of int is undefined.
    return ms > 2e9 ? 2000000000 : static_cast<int>(ms);
  }();
  return limit;
}

void NameTheDoor() {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(getpid()));
  setenv(kDoorVariable, text, 1);
}

std::string IdleLimitText() {
  char text[64];
  std::snprintf(text, sizeof text, "for %g minutes (QUARLO_IDLE_MINUTES)",
                IdleLimitMilliseconds() / 60000.0);
  return text;
}

void EndIdleCaller() {
  LogForSysop(std::string(program_invocation_short_name) + ": no key from the caller " +
              IdleLimitText() + ": the call counts as ended");
  long door = 0;
  if (const char* text = std::getenv(kDoorVariable); text != nullptr)
    door = std::strtol(text, nullptr, 10);
  // kill takes 0 and negative numbers as process groups, and text without a number parses as 0.
  if (door > 1 && door != static_cast<long>(getpid()) &&
      kill(static_cast<pid_t>(door), SIGHUP) == 0) {
    return;
  }
  raise(SIGHUP);
}

}  // namespace dos
