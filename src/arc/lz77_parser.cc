#include "arc/lz77_parser.h"

#include <cstring>

#include "archive/match_length.h"

namespace arc {

Lz77Parser::Lz77Parser() {
  std::memset(buf_, 0, sizeof buf_);
  std::memset(head_, 0, sizeof head_);
  std::memset(prev_, 0, sizeof prev_);
}

void Lz77Parser::Start(Lz77Sink* sink, uint64_t expected_size) {
  sink_ = sink;
  // A new member starts beyond the window of the last, so that the chains
  // need no clearing (which would cost more than a small file's parse):
  // what they hold is too far back to be taken. Positions start from 0
  // again when the member might not fit below 4 GB.
  constexpr uint64_t kPositions = uint64_t{1} << 32;
  uint64_t start = static_cast<uint64_t>(end_) + kWindow + 1;
  if (start >= kPositions || expected_size >= kPositions - start) {
    std::memset(head_, 0, sizeof head_);
    std::memset(prev_, 0, sizeof prev_);
    start = 0;
  }
  base_ = pos_ = end_ = static_cast<uint32_t>(start);
  held_length_ = held_distance_ = 0;
  used_ = 0;
}

void Lz77Parser::Put(const uint8_t* data, size_t n) {
  while (n > 0) {
    if (end_ - base_ == static_cast<uint32_t>(kBufferSize)) Slide();
    size_t room = kBufferSize - (end_ - base_);
    size_t take = n < room ? n : room;
    std::memcpy(buf_ + (end_ - base_), data, take);
    end_ += static_cast<uint32_t>(take);
    data += take;
    n -= take;
    Parse(false);
  }
}

void Lz77Parser::Finish() {
  Parse(true);
  Hand();
}

// Keeps the window behind the next position and moves it to the front.
void Lz77Parser::Slide() {
  uint32_t keep_from = pos_ > base_ + kWindow + 1 ? pos_ - kWindow - 1 : base_;
  uint32_t shift = keep_from - base_;
  if (shift == 0) return;
  std::memmove(buf_, buf_ + shift, end_ - keep_from);
  base_ = keep_from;
}

uint32_t Lz77Parser::HashAt(uint32_t position) const {
  const uint8_t* p = buf_ + (position - base_);
  uint32_t v = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  return (v * 2654435761u) >> (32 - kHashBits);
}

void Lz77Parser::Insert(uint32_t position) {
  if (end_ - position < static_cast<uint32_t>(kMinMatch)) return;
  uint32_t h = HashAt(position);
  prev_[position % kChainSlots] = head_[h];
  head_[h] = position + 1;
}

int Lz77Parser::InsertAndFind(uint32_t position, int better_than, int* distance) {
  int ahead = static_cast<int>(end_ - position);
  int limit = ahead < kMaxMatch ? ahead : kMaxMatch;
  if (limit < kMinMatch) return 0;
  uint32_t h = HashAt(position);
  uint32_t next = head_[h];
  prev_[position % kChainSlots] = next;
  head_[h] = position + 1;

  int best = better_than < kMinMatch - 1 ? kMinMatch - 1 : better_than;
  if (best >= limit) return 0;
  int found = 0;
  int chain = better_than >= kGoodLength ? kMaxChain / 4 : kMaxChain;
  const uint8_t* here = buf_ + (position - base_);
  while (next != 0 && chain-- > 0) {
    uint32_t candidate = next - 1;
    uint32_t back = position - candidate;
    if (back > static_cast<uint32_t>(kWindow) || candidate < base_) break;
    const uint8_t* there = buf_ + (candidate - base_);
    // A longer match must agree in the byte one past the best.
    if (there[best] == here[best] && there[0] == here[0]) {
      int len = archive::CommonLength(here, there, limit);
      if (len > best) {
        best = len;
        found = len;
        *distance = static_cast<int>(back);
        if (len == limit) break;
      }
    }
    next = prev_[candidate % kChainSlots];
  }
  return found;
}

void Lz77Parser::Parse(bool final) {
  // Short of the end, a position needs the longest match past the next
  // position in view.
  uint32_t stop = final ? end_ : (end_ > kMaxMatch + 1u ? end_ - kMaxMatch - 1 : 0);
  while (pos_ < stop || (final && held_length_ > 0)) {
    if (pos_ == end_) {
      // The end: the held match goes out as it is.
      Emit(static_cast<uint16_t>(held_length_), static_cast<uint16_t>(held_distance_));
      held_length_ = 0;
      break;
    }
    int distance = 0;
    int length = 0;
    if (held_length_ >= kLazyUpTo) {
      Insert(pos_);  // long enough: not worth a search for a longer one
    } else {
      length = InsertAndFind(pos_, held_length_, &distance);
    }
    if (held_length_ > 0) {
      if (length > held_length_) {
        // The next position does better: the held match's first byte alone.
        Emit(0, buf_[pos_ - 1 - base_]);
        held_length_ = length;
        held_distance_ = distance;
        ++pos_;
        continue;
      }
      uint32_t start = pos_ - 1;
      Emit(static_cast<uint16_t>(held_length_), static_cast<uint16_t>(held_distance_));
      uint32_t after = start + static_cast<uint32_t>(held_length_);
      for (uint32_t p = pos_ + 1; p < after; ++p) Insert(p);
      pos_ = after;
      held_length_ = 0;
      continue;
    }
    if (length >= kMinMatch) {
      held_length_ = length;
      held_distance_ = distance;
    } else {
      Emit(0, buf_[pos_ - base_]);
    }
    ++pos_;
  }
}

void Lz77Parser::Emit(uint16_t length, uint16_t value) {
  if (used_ == kBatch) Hand();
  batch_[used_++] = {length, value};
}

void Lz77Parser::Hand() {
  if (used_ > 0) sink_->Take(batch_, used_);
  used_ = 0;
}

}  // namespace arc
