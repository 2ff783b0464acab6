// How much one run of an archiver may write to the disk (PKUNZIP's
// extraction) or take in (the writers), so that one upload cannot fill the
// drive through the work directory: QUARLO_UNPACK_LIMIT_MB megabytes (of
// 2^20 bytes) in all, and for an extraction also no more than
// QUARLO_UNPACK_RATIO times the size of the archive it comes from (a 75 KB
// ZIP can hold a member of 446 MB, which a conversion would then leave in
// the area once for each format).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace archive {

// What a DOS file area needs: more than any upload a caller could take
// home over a modem in a night.
constexpr uint64_t kDefaultUnpackLimitMb = 128;
// Text packs some 3 to 5 times, sparse data far more: one member of
// zeros may grow a thousand times, but a whole archive of real files
// rarely passes 20.
constexpr uint64_t kDefaultUnpackRatio = 100;
// The ratio never holds a run to less than this: a small archive of
// blank text or zeros is no danger to the drive.
constexpr uint64_t kRatioFloorBytes = uint64_t{1} << 20;

// The variables' values: a whole number from 1 up (a larger one than 2^40
// is taken as 2^40). Unset, empty or anything else gives the default.
uint64_t UnpackLimitMb();
uint64_t UnpackRatio();

// Bytes counted against the limit for one run.
class UnpackBudget {
 public:
  explicit UnpackBudget(uint64_t limit_mb) : limit_mb_(limit_mb), left_(limit_mb << 20) {}
  // Also bounded to `ratio` times `archive_size` (kRatioFloorBytes at the
  // least), when that is the smaller bound.
  UnpackBudget(uint64_t limit_mb, uint64_t ratio, uint64_t archive_size);
  // Counts `n` more bytes; false, counting nothing, when they would pass
  // the limit.
  bool Take(uint64_t n) {
    if (n > left_) return false;
    left_ -= n;
    return true;
  }
  uint64_t limit_mb() const { return limit_mb_; }
  // Why Take refused, for the member's line: "more than 128 MB unpacked in
  // this run", or "more than 100 times the archive's size unpacked in this
  // run".
  std::string Refusal() const;

 private:
  uint64_t limit_mb_;
  uint64_t left_;
  uint64_t ratio_ = 0;  // 0 when the limit in megabytes is the bound
};

// For the writers, which read all their input before they write: whether
// `total` bytes stay within this run's limit; false with the line that says
// why in *problem.
bool InputWithinLimit(uint64_t total, std::string* problem);

}  // namespace archive
