#include "archive/programs/unpack_limit.h"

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
    if (value > kMaxLimitMb) value = kMaxLimitMb;
  }
  return value == 0 ? kDefaultUnpackLimitMb : value;
}

bool InputWithinLimit(uint64_t total, std::string* problem) {
  UnpackBudget budget(UnpackLimitMb());
  if (budget.Take(total)) return true;
  *problem = "more than " + std::to_string(budget.limit_mb()) +
             " MB to pack in this run; no archive written";
  return false;
}

}  // namespace archive
