// Earlier occurrences of the bytes at a position, within the 8 KB window,
// found through binary trees: the positions whose first three bytes hash
// alike form one tree, ordered by the bytes that follow them, with the
// newest position at its root. Entering a position walks down from the
// root, splitting the tree around it, and meets on the way the positions
// that agree with it longest; so every position can be searched, which a
// parse by cost needs, at the price of one walk each.
//
// A finder works on one block of bytes at a time, from its first position
// on; the block is the caller's.
#pragma once

#include <cstdint>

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

// Bytes a block must have readable past its end: matches are compared a
// word at a time.
inline constexpr int kMatchPadding = 8;

struct MatchLimits {
  int max_depth = 20;    // tree nodes looked at per position
  int nice_length = 96;  // a match this long ends the walk
};

class MatchFinder {
 public:
  explicit MatchFinder(MatchLimits limits = {});
  MatchFinder(const MatchFinder&) = delete;
  MatchFinder& operator=(const MatchFinder&) = delete;

  // Starts over on data[0, size), which stays untouched while it is used
  // and has kMatchPadding readable bytes after it. Positions are entered
  // in order, each once, from 0.
  void Start(const uint8_t* data, uint32_t size);

  // Enters `position` and reports the matches met on the way, each longer
  // than the one before (for a length, the first reported match that
  // reaches it is the nearest the walk met), none reaching past the
  // block's end. Returns how many were put into
  // matches[0 .. kMaxMatchesPerSearch).
  int InsertAndFindAll(uint32_t position, Match* matches) { return Walk(position, matches); }
  // Enters `position`, reporting nothing.
  void Insert(uint32_t position) { Walk(position, nullptr); }
  int nice_length() const { return limits_.nice_length; }

 private:
  static constexpr int kHashBits = 15;
  static constexpr int kTreeSlots = 2 * kWindowSize;  // a slot is reused only beyond the window
  static constexpr int kBefore = 0;
  static constexpr int kAfter = 1;

  int Walk(uint32_t position, Match* matches);

  MatchLimits limits_;
  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  // Positions are kept as stamps, first_ + position + 1: a stamp of
  // first_ or below (0 among them) is none.
  uint32_t first_ = 0;
  uint32_t root_[1 << kHashBits];  // the newest position per hash
  // Each position's subtrees: the positions whose bytes sort before it,
  // and after it. Written by every walk, so they need no clearing.
  uint32_t subtree_[kTreeSlots][2];
};

}  // namespace lzh
