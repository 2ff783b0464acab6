#include "lzh/match_finder.h"

#include <cstring>

#include "archive/match_length.h"

namespace lzh {

MatchFinder::MatchFinder(MatchLimits limits) : limits_(limits) {
  std::memset(root_, 0, sizeof root_);
}

void MatchFinder::Start(const uint8_t* data, uint32_t size) {
  // The block's positions are entered under stamps above every earlier
  // block's, so nothing of those needs clearing.
  const uint64_t next = uint64_t{first_} + size_ + 1;
  if (next + size + 1 > UINT32_MAX) {
    std::memset(root_, 0, sizeof root_);
    first_ = 0;
  } else {
    first_ = static_cast<uint32_t>(next);
  }
  data_ = data;
  size_ = size;
}

// The walk down the tree keeps two open links: where the next position
// found to sort before the new one is to hang (under the last such
// position's "after" side), and likewise for one that sorts after. Each
// node met goes to one side, and the walk goes on into that node's
// subtree that faces the new position. The bytes both sides are known to
// share with the new position are where the next comparison starts.
int MatchFinder::Walk(uint32_t position, Match* matches) {
  const uint32_t ahead = size_ - position;
  const int limit = ahead < static_cast<uint32_t>(kMaxMatch) ? static_cast<int>(ahead) : kMaxMatch;
  if (limit < kMinMatch) return 0;
  const uint8_t* here = data_ + position;
  const uint32_t v =
      static_cast<uint32_t>(here[0]) << 16 | static_cast<uint32_t>(here[1]) << 8 | here[2];
  const uint32_t h = (v * 2654435761u) >> (32 - kHashBits);
  uint32_t node = root_[h];
  root_[h] = first_ + position + 1;
  uint32_t* hang[2] = {&subtree_[position % kTreeSlots][kBefore],
                       &subtree_[position % kTreeSlots][kAfter]};
  int shared[2] = {0, 0};
  const int nice = limits_.nice_length < limit ? limits_.nice_length : limit;
  int known = 0;
  int best = kMinMatch - 1;
  int found = 0;
  for (int depth = limits_.max_depth; depth > 0 && node > first_; --depth) {
    const uint32_t candidate = node - 1 - first_;
    const uint32_t back = position - candidate;
    if (back > static_cast<uint32_t>(kWindowSize)) break;
    const uint8_t* there = data_ + candidate;
    uint32_t* below = subtree_[candidate % kTreeSlots];
    known += archive::CommonLength(here + known, there + known, limit - known);
    if (known > best) {
      best = known;
      if (matches != nullptr) {
        if (found == kMaxMatchesPerSearch) --found;
        matches[found++] = Match{static_cast<uint16_t>(known), static_cast<uint16_t>(back)};
      }
      if (known >= nice) {
        // The new position takes this node's place: they agree as far as
        // anything will be compared, so its subtrees become the new one's.
        *hang[kBefore] = below[kBefore];
        *hang[kAfter] = below[kAfter];
        return found;
      }
    }
    if (there[known] < here[known]) {
      *hang[kBefore] = node;
      hang[kBefore] = &below[kAfter];  // what sorts between them lies on its far side
      node = *hang[kBefore];
      shared[kBefore] = known;
    } else {
      *hang[kAfter] = node;
      hang[kAfter] = &below[kBefore];
      node = *hang[kAfter];
      shared[kAfter] = known;
    }
    known = shared[kBefore] < shared[kAfter] ? shared[kBefore] : shared[kAfter];
  }
  *hang[kBefore] = 0;
  *hang[kAfter] = 0;
  return found;
}

}  // namespace lzh
