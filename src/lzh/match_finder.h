// Earlier occurrences of the bytes ahead, within the 8 KB window, found
// through binary trees: the positions whose first three bytes hash alike
// form one tree, ordered by the bytes that follow them, with the newest
// position at its root. Entering a position walks down from the root,
// splitting the tree around it, and meets on the way the positions that
// agree with it longest; so every position can be searched, which a
// parse by cost needs, at the price of one walk each.
//
// The input streams through a fixed buffer; positions count from the
// start of the member (a level-1 member is below 4 GB, so 32 bits do).
#pragma once

#include <cstdint>

#include "archive/input_source.h"
#include "lzh/lzh_format.h"

namespace lzh {

// One match of the bytes ahead: `length` of them agree with those
// `distance` back.
struct Match {
  uint16_t length;
  uint16_t distance;
};

// A search reports at most this many matches, each longer than the one
// before; past it the longest so far replaces the last.
inline constexpr int kMaxMatchesPerSearch = 24;

struct MatchLimits {
  int max_depth = 24;    // tree nodes looked at per position
  int nice_length = 96;  // a match this long ends the walk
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
  uint8_t ByteAt(uint32_t position) const { return buf_[position - base_]; }
  uint32_t position() const { return pos_; }
  int nice_length() const { return limits_.nice_length; }

  // Enters the current position and reports the matches met on the way,
  // each longer than the one before (for a length, the first reported
  // match that reaches it is the nearest the walk met). Returns how many
  // were put into matches[0 .. kMaxMatchesPerSearch).
  int InsertAndFindAll(Match* matches);
  // Enters the current position, reporting nothing.
  void Insert() { Walk(nullptr); }
  void Advance() { ++pos_; }

 private:
  static constexpr int kHashBits = 15;
  static constexpr int kTreeSlots = 2 * kWindowSize;  // a slot is reused only beyond the window
  static constexpr int kBufferSize = 1 << 17;
  static constexpr int kPadding = kMaxMatch + 8;  // reads of whole words past the end stay inside

  uint32_t HashAt(uint32_t position) const;
  int Walk(Match* matches);
  void Slide();

  archive::InputSource* source_;
  MatchLimits limits_;
  uint32_t base_ = 0;  // position of buf_[0]
  uint32_t pos_ = 0;
  uint32_t end_ = 0;
  bool eof_ = false;
  uint32_t root_[1 << kHashBits];  // newest position + 1 per hash, 0 for none
  // Each position's subtrees (position + 1, 0 for none): the positions
  // whose bytes sort before it, and after it.
  static constexpr int kBefore = 0;
  static constexpr int kAfter = 1;
  uint32_t subtree_[kTreeSlots][2];
  uint8_t buf_[kBufferSize + kPadding];
};

}  // namespace lzh
