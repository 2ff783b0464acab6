// Chooses the -lh5- stream's literals and matches by what they cost. The
// input is taken a chunk at a time; every position's matches are found
// once, and the cheapest path of literals and matches through the chunk
// is found under the code lengths its symbols are expected to get. The
// chunk is parsed again under the lengths its own first parse gives, so
// the path and the codes it is sent with settle together; the last parse
// of a chunk is where the next one starts from.
//
// Memory is fixed (about 2 MB, on the heap with the encoder): the chunk's
// bytes, its matches and the path's costs.
#pragma once

#include <cstdint>

#include "lzh/block_planner.h"
#include "lzh/match_finder.h"

namespace lzh {

class OptimalParser {
 public:
  static constexpr int kChunkBytes = 32 * 1024;

  OptimalParser(MatchFinder* finder, BlockPlanner* planner);
  OptimalParser(const OptimalParser&) = delete;
  OptimalParser& operator=(const OptimalParser&) = delete;

  enum class Step { kMore, kEnd, kReadFailed };
  // Reads, parses and hands to the planner the next chunk.
  Step ParseChunk();

 private:
  // A chunk may run past kChunkBytes to the end of a match that could not
  // be searched inside.
  static constexpr int kMaxPositions = kChunkBytes + kMaxMatch;

  // Bits a symbol is expected to take: the literal/length symbols, and the
  // distance classes with their extra bits.
  struct Costs {
    uint32_t literal_length[kLiteralLengthSymbols];
    uint32_t distance_class[kDistanceSymbols];
  };
  static void CostsFrom(const SymbolCounts& counts, Costs* costs);
  static void FirstGuess(Costs* costs);

  // Finds the cheapest path through positions [0, n) under `costs`, then
  // counts its symbols into *counts.
  void FindPath(int n, const Costs& costs, SymbolCounts* counts);

  MatchFinder* finder_;
  BlockPlanner* planner_;
  bool first_chunk_ = true;
  Costs costs_;  // from the last parse of the chunk before
  uint8_t bytes_[kMaxPositions];
  uint32_t first_match_[kMaxPositions + 1];  // the position's matches start here in matches_
  Match matches_[kMaxPositions * kMaxMatchesPerSearch];
  uint32_t path_cost_[kMaxPositions + 1];
  Match step_to_[kMaxPositions + 1];  // the cheapest way into a position; length 1 is a literal
};

}  // namespace lzh
