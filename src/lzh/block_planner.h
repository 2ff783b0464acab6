// Chooses where -lh5- blocks end. Tokens arrive in segments of a few
// thousand; whenever kSegmentsHeld segments wait, the cheapest split of
// them into blocks is found exactly (every run of whole segments is sized
// with its own optimal tables), all blocks but the last are written, and
// the last stays to grow with the segments that follow.
#pragma once

#include <cstdint>

#include "archive/bit_writer.h"
#include "lzh/block_writer.h"

namespace lzh {

class BlockPlanner {
 public:
  static constexpr int kSegmentTokens = 4095;
  static constexpr int kSegmentsHeld = 16;  // 16 * 4095 fits a block's 16-bit count
  static_assert(kSegmentTokens * kSegmentsHeld <= kMaxBlockSymbols);

  explicit BlockPlanner(archive::MsbBitWriter* out) : out_(out) {}

  void AddLiteral(uint8_t byte) {
    Token& t = tokens_[count_++];
    t.symbol = byte;
    t.coded_distance = 0;
    ++segment_counts_[segments_].literal_length[byte];
    if (count_ == (segments_ + 1) * kSegmentTokens) EndSegment();
  }
  void AddMatch(int length, int distance) {
    Token& t = tokens_[count_++];
    t.symbol = static_cast<uint16_t>(kFirstLengthSymbol + length - kMinMatch);
    t.coded_distance = static_cast<uint16_t>(distance - 1);
    ++segment_counts_[segments_].literal_length[t.symbol];
    ++segment_counts_[segments_].distance_class[DistanceClass(t.coded_distance)];
    if (count_ == (segments_ + 1) * kSegmentTokens) EndSegment();
  }
  // Writes every block still waiting.
  void Finish();

 private:
  void EndSegment();
  // Writes the blocks of the best split of the waiting segments; unless
  // `all`, the last block (when it is not everything) stays.
  void Plan(bool all);

  archive::MsbBitWriter* out_;
  int count_ = 0;     // tokens waiting
  int segments_ = 0;  // whole segments waiting; the open one is segments_
  Token tokens_[kSegmentTokens * kSegmentsHeld];
  SymbolCounts segment_counts_[kSegmentsHeld + 1];
};

}  // namespace lzh
