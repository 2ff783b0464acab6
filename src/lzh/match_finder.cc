#include "lzh/match_finder.h"

#include <cstring>

#include "archive/match_length.h"

namespace lzh {

namespace {

uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

}  // namespace

MatchFinder::MatchFinder(archive::InputSource* source, MatchLimits limits)
    : source_(source), limits_(limits) {
  std::memset(head_, 0, sizeof head_);
  std::memset(prev_, 0, sizeof prev_);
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

void MatchFinder::Insert() {
  if (Ahead() < kMinMatch) return;
  uint32_t h = HashAt(pos_);
  prev_[pos_ % kChainSlots] = head_[h];
  head_[h] = pos_ + 1;
}

int MatchFinder::InsertAndFind(int better_than, int* distance) {
  int limit = Ahead() < kMaxMatch ? Ahead() : kMaxMatch;
  if (limit < kMinMatch) return 0;
  uint32_t h = HashAt(pos_);
  uint32_t next = head_[h];
  prev_[pos_ % kChainSlots] = next;
  head_[h] = pos_ + 1;

  int best = better_than < kMinMatch - 1 ? kMinMatch - 1 : better_than;
  if (best >= limit) return 0;
  int found = 0;
  int chain = limits_.max_chain;
  if (better_than >= limits_.good_length) chain >>= 2;
  const uint8_t* here = buf_ + (pos_ - base_);
  while (next != 0 && chain-- > 0) {
    uint32_t candidate = next - 1;
    uint32_t back = pos_ - candidate;
    if (back > static_cast<uint32_t>(kWindowSize) || candidate < base_) break;
    const uint8_t* there = buf_ + (candidate - base_);
    // A longer match must agree in the two bytes ending one past the best.
    if (Load16(there + best - 1) == Load16(here + best - 1) && there[0] == here[0]) {
      int len = archive::CommonLength(here, there, limit);
      if (len > best) {
        best = len;
        found = len;
        *distance = static_cast<int>(back);
        if (len >= limits_.nice_length || len == limit) break;
      }
    }
    next = prev_[candidate % kChainSlots];
  }
  return found;
}

}  // namespace lzh
