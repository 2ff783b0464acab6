#include "lzh/block_planner.h"

#include <cstring>

namespace lzh {

void BlockPlanner::EndSegment() {
  ++segments_;
  if (segments_ == kSegmentsHeld) Plan(false);
}

void BlockPlanner::Finish() {
  if (count_ > segments_ * kSegmentTokens) ++segments_;  // the open segment, part full
  if (segments_ > 0) Plan(true);
  count_ = 0;
  segments_ = 0;
}

void BlockPlanner::Plan(bool all) {
  const int k = segments_;
  // cost[j]: the fewest bits for segments [0, j); from[j]: where its last block starts.
  uint64_t cost[kSegmentsHeld + 1];
  int from[kSegmentsHeld + 1];
  cost[0] = 0;
  for (int j = 1; j <= k; ++j) cost[j] = UINT64_MAX;
  for (int i = 0; i < k; ++i) {
    SymbolCounts run;
    for (int j = i + 1; j <= k; ++j) {
      run.Add(segment_counts_[j - 1]);
      uint64_t c = cost[i] + BlockBits(run);
      if (c < cost[j]) {
        cost[j] = c;
        from[j] = i;
      }
    }
  }
  int starts[kSegmentsHeld + 1] = {};
  int blocks = 0;
  for (int j = k; j > 0; j = from[j]) starts[blocks++] = from[j];
  // starts[] runs from the last block back to the first.
  int keep_from = all || starts[0] == 0 ? k : starts[0];
  int segment_end = k;
  for (int b = blocks - 1; b >= 0; --b) {
    int first = starts[b];
    int last = b == 0 ? segment_end : starts[b - 1];
    if (first >= keep_from) break;
    SymbolCounts run;
    for (int s = first; s < last; ++s) run.Add(segment_counts_[s]);
    int token_begin = first * kSegmentTokens;
    int token_end = last == k ? count_ : last * kSegmentTokens;
    WriteBlock(tokens_ + token_begin, token_end - token_begin, run, out_);
  }
  // What stays moves to the front.
  int kept_segments = k - keep_from;
  int kept_begin = keep_from * kSegmentTokens;
  // With everything written the last segment may be part full: nothing stays.
  int kept_tokens = kept_segments == 0 ? 0 : count_ - kept_begin;
  std::memmove(tokens_, tokens_ + kept_begin, sizeof(Token) * kept_tokens);
  for (int s = 0; s < kept_segments; ++s) segment_counts_[s] = segment_counts_[keep_from + s];
  for (int s = kept_segments; s <= kSegmentsHeld; ++s) segment_counts_[s] = SymbolCounts{};
  count_ = kept_tokens;
  segments_ = kept_segments;
}

}  // namespace lzh
