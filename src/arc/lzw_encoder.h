// LZW as ARC's crunched (12-bit) and squashed (13-bit) data hold it.
// Codes start 9 bits wide and widen by one each time the table outgrows
// them, least significant bit first. A decoder reads codes in groups of
// eight (a group of n-bit codes is n bytes), so when the width changes, or
// after the clear code, the rest of the group is filled with zero bits.
//
// Once the table is full it stays as it is while it serves; when the
// compression since the last reset gets worse at a checkpoint, the clear
// code empties it and it is built anew from what follows.
#pragma once

#include <cstdint>
#include <cstring>

#include "arc/arc_format.h"
#include "archive/bit_writer.h"
#include "archive/byte_output.h"

namespace arc {

template <int kMaxBits>
class LzwEncoder {
 public:
  static constexpr uint32_t kTableSize = 1u << kMaxBits;

  // Begins a new stream of codes to `out`.
  void Start(archive::ByteOutput* out) {
    bits_ = archive::LsbBitWriter(out);
    prefix_ = -1;
    n_bits_ = kFirstCodeBits;
    max_code_ = (1u << n_bits_) - 1;
    group_ = 0;
    resets_ = 0;
    consumed_ = 0;
    ClearTable(0);
  }

  void Put(const uint8_t* data, size_t n) {
    if (n == 0) return;
    size_t i = 0;
    int32_t prefix = prefix_;
    if (prefix < 0) prefix = data[i++];
    // The common case, a string the table knows, touches only locals and
    // the table.
    for (; i < n; ++i) {
      uint8_t c = data[i];
      uint32_t key = (static_cast<uint32_t>(prefix) << 8 | c) + 1;
      uint32_t slot = (key * 2654435761u) >> (32 - kHashBits);
      uint64_t held;
      while ((held = table_[slot]) != 0 && static_cast<uint32_t>(held) != key) {
        slot = (slot + 1) & (kHashSize - 1);
      }
      if (held != 0) {
        prefix = static_cast<int32_t>(held >> 32);
        continue;
      }
      NewString(static_cast<uint32_t>(prefix), key, slot, consumed_ + i + 1);
      prefix = c;
    }
    consumed_ += n;
    prefix_ = prefix;
  }
  void Put(uint8_t c) { Put(&c, 1); }

  // Writes the last code and pads the last byte.
  void Finish() {
    // No widening after the last code: a decoder would only read padding
    // as more codes.
    if (prefix_ >= 0) bits_.Write(static_cast<uint32_t>(prefix_), n_bits_);
    bits_.AlignToByte();
    prefix_ = -1;
  }

  // How often the table was emptied in this stream.
  uint64_t resets() const { return resets_; }

 private:
  static constexpr int kHashBits = kMaxBits + 1;
  static constexpr uint32_t kHashSize = 1u << kHashBits;
  // Input bytes between two looks at the ratio once the table is full.
  // Measured on executables and text: looking often finds the change of
  // data early (every 2 KB packs a 20 MB corpus 0.5 % smaller than every
  // 8 KB); the look itself costs nothing worth counting.
  static constexpr uint64_t kCheckGap = 2048;

  // `prefix` followed by the byte in `key` is no string of the table:
  // writes `prefix` and enters the new string at `slot` while there is
  // room. `at` counts the input taken so far.
  void NewString(uint32_t prefix, uint32_t key, uint32_t slot, uint64_t at) {
    Emit(prefix);
    if (free_ < kTableSize) {
      table_[slot] = static_cast<uint64_t>(free_++) << 32 | key;
    } else if (at >= next_check_) {
      CheckRatio(at);
    }
  }

  // `at` counts the input taken when the table is emptied.
  void ClearTable(uint64_t at) {
    memset(table_, 0, sizeof table_);
    free_ = kFirstFreeCode;
    reset_at_ = at;
    bits_at_reset_ = bits_.bits_written();
    best_ratio_ = 0;
    next_check_ = 0;
  }

  void Emit(uint32_t code, bool clearing = false) {
    bits_.Write(code, n_bits_);
    group_ = (group_ + 1) & 7;
    if (clearing || free_ > max_code_) {
      if (group_ != 0) {
        int pad = (8 - group_) * n_bits_;
        for (; pad > 0; pad -= 24) bits_.Write(0, pad < 24 ? pad : 24);
        group_ = 0;
      }
      if (clearing) {
        n_bits_ = kFirstCodeBits;
      } else {
        ++n_bits_;
      }
      max_code_ = n_bits_ == kMaxBits ? kTableSize : (1u << n_bits_) - 1;
    }
  }

  // Input bytes per output bit since the reset, in 1/65536ths; a drop
  // since the last checkpoint means the table no longer fits the data.
  void CheckRatio(uint64_t at) {
    uint64_t in = at - reset_at_;
    uint64_t bits = bits_.bits_written() - bits_at_reset_;
    uint64_t ratio = bits == 0 ? 0 : (in << 16) / bits;
    next_check_ = at + kCheckGap;
    if (ratio > best_ratio_) {
      best_ratio_ = ratio;
      return;
    }
    Emit(kClearCode, true);
    ClearTable(at);
    ++resets_;
  }

  archive::LsbBitWriter bits_{nullptr};
  int32_t prefix_ = -1;
  int n_bits_ = kFirstCodeBits;
  uint32_t max_code_ = 511;
  int group_ = 0;
  uint32_t free_ = kFirstFreeCode;
  uint64_t consumed_ = 0;  // input bytes before the current Put
  uint64_t reset_at_ = 0;
  uint64_t bits_at_reset_ = 0;
  uint64_t best_ratio_ = 0;
  uint64_t next_check_ = 0;
  uint64_t resets_ = 0;
  // Per slot the string's key (its prefix and last byte, plus one; 0 is a
  // free slot) in the low half and its code in the high half: one load
  // answers a look-up.
  uint64_t table_[kHashSize];
};

}  // namespace arc
