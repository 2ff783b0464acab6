/*
 * Turns two environment settings into a byte budget for one run and words the refusal when it is
 * passed. The budget starts from the megabyte limit, and the ratio replaces that only when it
 * gives a smaller bound. ratio_ stays 0 otherwise, which is how Refusal knows which bound to name.
 */
#include "archive/programs/unpack_limit.h"

#include <cstdlib>

namespace archive {

namespace {

constexpr uint64_t kMaxSetting = uint64_t{1} << 40;

// A whole number from 1 to kMaxSetting, or `fallback`.
uint64_t Setting(const char* variable, uint64_t fallback) {
  const char* text = std::getenv(variable);
  if (text == nullptr || *text == '\0') return fallback;
  uint64_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return fallback;
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    // Capping after each digit keeps the next value * 10 + 9 well inside 64 bits.
    if (value > kMaxSetting) value = kMaxSetting;
  }
  return value == 0 ? fallback : value;
}

}  // namespace

uint64_t UnpackLimitMb() { return Setting("QUARLO_UNPACK_LIMIT_MB", kDefaultUnpackLimitMb); }

uint64_t UnpackRatio() { return Setting("QUARLO_UNPACK_RATIO", kDefaultUnpackRatio); }

UnpackBudget::UnpackBudget(uint64_t limit_mb, uint64_t ratio, uint64_t archive_size)
    : UnpackBudget(limit_mb) {
  // Only a product below the limit counts, so that it cannot wrap.
  if (ratio == 0 || archive_size >= left_ / ratio) return;
  // With 128 MB and ratio 100, a 76,800-byte archive gets 7,680,000 bytes; one of 5,000 bytes
  // would get 500,000 and is raised to 1,048,576.
  uint64_t by_ratio = ratio * archive_size;
  if (by_ratio < kRatioFloorBytes) by_ratio = kRatioFloorBytes;
  if (by_ratio < left_) {
    left_ = by_ratio;
    ratio_ = ratio;
  }
}

std::string UnpackBudget::Refusal() const {
  if (ratio_ != 0)
    return "more than " + std::to_string(ratio_) + " times the archive's size unpacked in this run";
  return "more than " + std::to_string(limit_mb_) + " MB unpacked in this run";
}

bool InputWithinLimit(uint64_t total, std::string* problem) {
  // No ratio here, and a total exactly at the limit still passes.
  UnpackBudget budget(UnpackLimitMb());
  if (budget.Take(total)) return true;
  *problem = "more than " + std::to_string(budget.limit_mb()) +
             " MB to pack in this run; no archive written";
  return false;
}

}  // namespace archive
