#include "lzh/optimal_parser.h"

#include <algorithm>

#include "lzh/code_lengths.h"

namespace lzh {

namespace {

constexpr int kEveryLengthUpTo = 24;

uint32_t LengthSymbol(int length) { return kFirstLengthSymbol + length - kMinMatch; }

}  // namespace

OptimalParser::OptimalParser(MatchFinder* finder, BlockPlanner* planner)
    : finder_(finder), planner_(planner) {
  FirstGuess(&costs_);
}

// Lengths of a code for the counts, where every symbol has a code: one
// that did not occur is priced as one of the rarest that did.
void OptimalParser::CostsFrom(const SymbolCounts& counts, Costs* costs) {
  uint32_t freq[kLiteralLengthSymbols];
  uint8_t lengths[kLiteralLengthSymbols];
  for (int i = 0; i < kLiteralLengthSymbols; ++i) freq[i] = 2 * counts.literal_length[i] + 1;
  BuildCodeLengths(freq, kLiteralLengthSymbols, kMaxCodeLength, lengths);
  for (int i = 0; i < kLiteralLengthSymbols; ++i) costs->literal_length[i] = lengths[i];
  for (int c = 0; c < kDistanceSymbols; ++c) freq[c] = 2 * counts.distance_class[c] + 1;
  BuildCodeLengths(freq, kDistanceSymbols, kMaxCodeLength, lengths);
  for (int c = 0; c < kDistanceSymbols; ++c) {
    costs->distance_class[c] = lengths[c] + (c > 1 ? c - 1 : 0);
  }
}

// Before anything is known: literals of eight bits, short matches cheaper
// than long ones, near distances cheaper than far ones.
void OptimalParser::FirstGuess(Costs* costs) {
  for (int i = 0; i < kFirstLengthSymbol; ++i) costs->literal_length[i] = 8;
  for (int length = kMinMatch; length <= kMaxMatch; ++length) {
    int steps = 32 - __builtin_clz(static_cast<uint32_t>(length - kMinMatch + 1));
    costs->literal_length[LengthSymbol(length)] = 4 + 2 * steps;
  }
  for (int c = 0; c < kDistanceSymbols; ++c) {
    costs->distance_class[c] = 4 + (c > 1 ? c - 1 : 0);
  }
}

void OptimalParser::FindPath(int n, const Costs& costs, SymbolCounts* counts) {
  constexpr uint32_t kUnreached = UINT32_MAX;
  std::fill(path_cost_, path_cost_ + n + 1, kUnreached);
  path_cost_[0] = 0;
  for (int p = 0; p < n; ++p) {
    const uint32_t here = path_cost_[p];
    uint32_t literal = here + costs.literal_length[bytes_[p]];
    if (literal < path_cost_[p + 1]) {
      path_cost_[p + 1] = literal;
      step_to_[p + 1] = Match{1, 0};
    }
    int shorter = kMinMatch - 1;
    const int room = n - p;
    for (uint32_t m = first_match_[p]; m < first_match_[p + 1] && shorter < room; ++m) {
      const int longest = std::min<int>(matches_[m].length, room);
      const uint32_t distance = matches_[m].distance;
      const uint32_t base = here + costs.distance_class[DistanceClass(distance - 1)];
      // Past kEveryLengthUpTo only the match's own length is weighed: a
      // long match is rarely worth cutting short, and trying each of its
      // lengths would cost most of the parse's time.
      const int every_up_to = std::min(longest, std::max(shorter, kEveryLengthUpTo));
      for (int length = longest; length > every_up_to; length = every_up_to) {
        uint32_t c = base + costs.literal_length[LengthSymbol(length)];
        if (c < path_cost_[p + length]) {
          path_cost_[p + length] = c;
          step_to_[p + length] =
              Match{static_cast<uint16_t>(length), static_cast<uint16_t>(distance)};
        }
      }
      for (int length = shorter + 1; length <= every_up_to; ++length) {
        uint32_t c = base + costs.literal_length[LengthSymbol(length)];
        if (c < path_cost_[p + length]) {
          path_cost_[p + length] = c;
          step_to_[p + length] =
              Match{static_cast<uint16_t>(length), static_cast<uint16_t>(distance)};
        }
      }
      shorter = longest;
    }
  }
  // The path is read back from its end; each step is turned to face
  // forward in place: step_to_[start] then holds the step taken from start.
  *counts = SymbolCounts{};
  int at = n;
  Match next{0, 0};
  while (at > 0) {
    Match step = step_to_[at];
    step_to_[at] = next;
    next = step;
    at -= step.length;
  }
  step_to_[0] = next;
  for (int p = 0; p < n; p += step_to_[p].length) {
    const Match& step = step_to_[p];
    if (step.length == 1) {
      ++counts->literal_length[bytes_[p]];
    } else {
      ++counts->literal_length[LengthSymbol(step.length)];
      ++counts->distance_class[DistanceClass(step.distance - 1u)];
    }
  }
}

OptimalParser::Step OptimalParser::ParseChunk() {
  int n = 0;
  uint32_t m = 0;
  int searched_from = 0;  // positions before it lie inside a match too long to search within
  while (n < kChunkBytes || n < searched_from) {
    if (!finder_->Fill()) return Step::kReadFailed;
    if (finder_->Ahead() == 0) break;
    first_match_[n] = m;
    if (n < searched_from) {
      finder_->Insert();
    } else {
      int found = finder_->InsertAndFindAll(matches_ + m);
      if (found > 0 && matches_[m + found - 1].length >= finder_->nice_length()) {
        searched_from = n + matches_[m + found - 1].length;
      }
      m += static_cast<uint32_t>(found);
    }
    bytes_[n] = finder_->ByteAt(finder_->position());
    finder_->Advance();
    ++n;
  }
  first_match_[n] = m;
  if (n == 0) return Step::kEnd;

  SymbolCounts counts;
  const int parses = first_chunk_ ? 3 : 2;
  first_chunk_ = false;
  for (int k = 0; k < parses; ++k) {
    FindPath(n, costs_, &counts);
    CostsFrom(counts, &costs_);
  }
  for (int p = 0; p < n; p += step_to_[p].length) {
    const Match& step = step_to_[p];
    if (step.length == 1) {
      planner_->AddLiteral(bytes_[p]);
    } else {
      planner_->AddMatch(step.length, step.distance);
    }
  }
  return Step::kMore;
}

}  // namespace lzh
