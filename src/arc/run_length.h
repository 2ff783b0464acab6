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

// `Next` takes the packed bytes: anything with Put(uint8_t).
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
  }

 private:
  void Emit() {
    if (run_ == 0) return;
    if (last_ == kRunMark) {
      for (unsigned i = 0; i < run_; ++i) {
        next_->Put(kRunMark);
        next_->Put(0);
      }
    } else if (run_ < 3) {
      for (unsigned i = 0; i < run_; ++i) next_->Put(last_);
    } else {
      next_->Put(last_);
      next_->Put(kRunMark);
      next_->Put(static_cast<uint8_t>(run_));
    }
  }

  Next* next_;
  uint8_t last_ = 0;
  unsigned run_ = 0;
};

}  // namespace arc
