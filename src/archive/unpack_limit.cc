/*
 * Reads the megabyte limit for a run from the environment, with the default for anything but a
 * positive whole number, and words the refusal that quotes it.
 */
#include "archive/unpack_limit.h"

#include <cstdlib>

namespace archive {

namespace {

constexpr uint64_t kMaxLimitMb = uint64_t{1} << 40;
constexpr char kVariable[] = "QUARLO_UNPACK_LIMIT_MB";

}  // namespace

uint64_t UnpackLimitMb() {
  const char* text = std::getenv(kVariable);
  if (text == nullptr || *text == '\0') return kDefaultUnpackLimitMb;
  uint64_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return kDefaultUnpackLimitMb;
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    // Capped at every digit, so a long row of digits ends at 2^40 instead of wrapping.
    if (value > kMaxLimitMb) value = kMaxLimitMb;
  }
  return value == 0 ? kDefaultUnpackLimitMb : value;
}

std::string OverLimitProblem(uint64_t limit_mb) {
  return "the files come to more than " + std::to_string(limit_mb) +
         " MB, the limit of one run; no archive written";
}

}  // namespace archive
