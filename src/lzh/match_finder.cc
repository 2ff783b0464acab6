#include "lzh/match_finder.h"

#include <cstring>

namespace lzh {

namespace {

// Bytes that agree from a and b on, at most `limit`; whole words at a time.
int CommonLength(const uint8_t* a, const uint8_t* b, int limit) {
  int n = 0;
  while (n < limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    uint64_t diff = x ^ y;
    if (diff != 0) {
      n += __builtin_ctzll(diff) >> 3;  // little-endian host: the first differing byte
      return n < limit ? n : limit;
    }
    n += 8;
  }
  return limit;
}

}  // namespace

MatchFinder::MatchFinder(archive::InputSource* source, MatchLimits limits)
    : source_(source), limits_(limits) {
  std::memset(root_, 0, sizeof root_);
  std::memset(subtree_, 0, sizeof subtree_);
  std::memset(buf_, 0, sizeof buf_);
}

// Keeps the window behind the current position and moves it to the front.
void MatchFinder::Slide() {
  uint32_t keep_from = pos_ > base_ + kWindowSize ? pos_ - kWindowSize : base_;
  uint32_t shift = keep_from - base_;
  if (shift == 0) return;
  std::memmove(buf_, buf_ + shift, end_ - keep_from);
  base_ = keep_from;
}

bool MatchFinder::Fill() {
  while (!eof_ && Ahead() < kMaxMatch) {
    if (end_ - base_ == static_cast<uint32_t>(kBufferSize)) Slide();
    size_t room = kBufferSize - (end_ - base_);
    long got = source_->Read(buf_ + (end_ - base_), room);
    if (got < 0) return false;
    if (got == 0) {
      eof_ = true;
    } else {
      end_ += static_cast<uint32_t>(got);
    }
  }
  return true;
}

uint32_t MatchFinder::HashAt(uint32_t position) const {
  const uint8_t* p = buf_ + (position - base_);
  uint32_t v = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  return (v * 2654435761u) >> (32 - kHashBits);
}

int MatchFinder::InsertAndFindAll(Match* matches) { return Walk(matches); }

// The walk down the tree keeps two open links: where the next position
// found to sort before the new one is to hang (under the last such
// position's "after" side), and likewise for one that sorts after. Each
// node met goes to one side, and the walk goes on into that node's
// subtree that faces the new position. The bytes both sides are known to
// share with the new position are where the next comparison starts.
int MatchFinder::Walk(Match* matches) {
  const int limit = Ahead() < kMaxMatch ? Ahead() : kMaxMatch;
  if (limit < kMinMatch) return 0;
  const uint32_t h = HashAt(pos_);
  uint32_t node = root_[h];
  root_[h] = pos_ + 1;
  uint32_t* hang[2] = {&subtree_[pos_ % kTreeSlots][kBefore], &subtree_[pos_ % kTreeSlots][kAfter]};
  int shared[2] = {0, 0};
  const uint8_t* here = buf_ + (pos_ - base_);
  const int nice = limits_.nice_length < limit ? limits_.nice_length : limit;
  int known = 0;
  int best = kMinMatch - 1;
  int found = 0;
  for (int depth = limits_.max_depth; depth > 0 && node != 0; --depth) {
    const uint32_t candidate = node - 1;
    const uint32_t back = pos_ - candidate;
    if (back > static_cast<uint32_t>(kWindowSize) || candidate < base_) break;
    const uint8_t* there = buf_ + (candidate - base_);
    uint32_t* below = subtree_[candidate % kTreeSlots];
    known += CommonLength(here + known, there + known, limit - known);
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
