// How much one run of an archiver may write to the disk (PKUNZIP's
// extraction) or take in (the writers), so that one upload cannot fill the
// drive through the work directory: QUARLO_UNPACK_LIMIT_MB megabytes (of
// 2^20 bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace archive {

constexpr uint64_t kDefaultUnpackLimitMb = 512;

// The variable's value: a whole number from 1 up (a larger one than 2^40
// is taken as 2^40). Unset, empty or anything else gives the default.
uint64_t UnpackLimitMb();

// Bytes counted against the limit for one run.
class UnpackBudget {
 public:
  explicit UnpackBudget(uint64_t limit_mb) : limit_mb_(limit_mb), left_(limit_mb << 20) {}
  // Counts `n` more bytes; false, counting nothing, when they would pass
  // the limit.
  bool Take(uint64_t n) {
    if (n > left_) return false;
    left_ -= n;
    return true;
  }
  uint64_t limit_mb() const { return limit_mb_; }

 private:
  uint64_t limit_mb_;
  uint64_t left_;
};

// For the writers, which read all their input before they write: whether
// `total` bytes stay within this run's limit; false with the line that says
// why in *problem.
bool InputWithinLimit(uint64_t total, std::string* problem);

}  // namespace archive
