// The packed form of ARC method 3, which squeezed and crunched data start
// from: a run of three or more equal bytes becomes the byte, 0x90 and the
// run's length (at most 255 a time), a 0x90 in the data becomes 0x90 0x00.
//
// Runs of 0x90 itself are written as pairs, never with a count: DOS ARC's
// decoder repeats the last byte other than an escaped 0x90, so a count
// after 0x90 0x00 would repeat the wrong byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arc/arc_format.h"

namespace arc {

// `Next` takes the packed bytes in batches: anything with
// Put(const uint8_t*, size_t).
template <class Next>
class RunLengthEncoder {
 public:
  explicit RunLengthEncoder(Next* next) : next_(next) {}

  void Put(const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      uint8_t c = data[i];
      if (c == last_ && run_ > 0 && run_ < 255) {
        ++run_;
      } else {
        Emit();
        last_ = c;
        run_ = 1;
      }
    }
  }
  // Writes the run in hand; the encoder can then take a new file.
  void Finish() {
    Emit();
    run_ = 0;
    Hand();
  }

 private:
  // One run is at most 510 bytes packed (255 escaped 0x90s).
  static constexpr size_t kBatch = 8192;
  static constexpr size_t kLongestRun = 510;

  void Emit() {
    if (run_ == 0) return;
    if (used_ + kLongestRun > kBatch) Hand();
    uint8_t* out = batch_ + used_;
    if (last_ == kRunMark) {
      for (unsigned i = 0; i < run_; ++i) {
        *out++ = kRunMark;
        *out++ = 0;
      }
    } else if (run_ < 3) {
      for (unsigned i = 0; i < run_; ++i) *out++ = last_;
    } else {
      *out++ = last_;
      *out++ = kRunMark;
      *out++ = static_cast<uint8_t>(run_);
    }
    used_ = static_cast<size_t>(out - batch_);
  }
  void Hand() {
    if (used_ > 0) next_->Put(batch_, used_);
    used_ = 0;
  }

  Next* next_;
  uint8_t last_ = 0;
  unsigned run_ = 0;
  size_t used_ = 0;
  uint8_t batch_[kBatch];
};

}  // namespace arc
