// Longest earlier occurrences of the bytes ahead, within the 8 KB window,
// found through hash chains: every position is entered under a hash of
// its first three bytes, and a search walks that chain from the newest
// entry back, as far as the window or the chain limit allows.
//
// The input streams through a fixed buffer; positions count from the
// start of the member (a level-1 member is below 4 GB, so 32 bits do).
#pragma once

#include <cstdint>

#include "archive/input_source.h"
#include "lzh/lzh_format.h"

namespace lzh {

struct MatchLimits {
  int max_chain = 256;          // chain entries looked at per search
  int good_length = 32;         // with a match this long already, look at a quarter of them
  int nice_length = kMaxMatch;  // stop searching at a match this long
};

class MatchFinder {
 public:
  explicit MatchFinder(archive::InputSource* source, MatchLimits limits = {});
  MatchFinder(const MatchFinder&) = delete;
  MatchFinder& operator=(const MatchFinder&) = delete;

  // Tops up the bytes ahead to a whole longest match where the input
  // allows. False on a read error.
  bool Fill();
  // Bytes from the current position to the end of what has been read.
  int Ahead() const { return static_cast<int>(end_ - pos_); }
  bool at_end() const { return eof_ && pos_ == end_; }
  uint8_t ByteAt(uint32_t position) const { return buf_[position - base_]; }
  uint32_t position() const { return pos_; }

  // Enters the current position into its chain and searches the window for
  // the longest match of the bytes ahead, better than `better_than`.
  // Returns its length (0 when none reaches kMinMatch or beats the bar) and
  // sets *distance (1 .. kWindowSize).
  int InsertAndFind(int better_than, int* distance);
  // Enters the current position without searching.
  void Insert();
  void Advance() { ++pos_; }

 private:
  static constexpr int kHashBits = 15;
  static constexpr int kChainSlots = 2 * kWindowSize;  // a slot is reused only beyond the window
  static constexpr int kBufferSize = 1 << 17;
  static constexpr int kPadding = kMaxMatch + 8;  // reads of whole words past the end stay inside

  uint32_t HashAt(uint32_t position) const;
  void Slide();

  archive::InputSource* source_;
  MatchLimits limits_;
  uint32_t base_ = 0;  // position of buf_[0]
  uint32_t pos_ = 0;
  uint32_t end_ = 0;
  bool eof_ = false;
  uint32_t head_[1 << kHashBits];  // newest position + 1 per hash, 0 for none
  uint32_t prev_[kChainSlots];     // the next older position + 1 on the chain
  uint8_t buf_[kBufferSize + kPadding];
};

}  // namespace lzh
