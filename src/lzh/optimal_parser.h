// Chooses the -lh5- stream's literals and matches by what they cost. The
// input is taken a chunk at a time; every position's matches are found,
// and the cheapest path of literals and matches through the chunk is
// found under the code lengths its symbols are expected to get: those the
// path through the chunk before gave (the blocks' tables follow the data
// slowly enough for that), for the first chunk those of a first parse
// under a guess.
//
// The matches are found on two more threads, each a chunk at a time while
// the chunk before is parsed: each chunk has a match finder of its own,
// which enters the window before the chunk first, so the matches found
// depend on the bytes alone, never on which thread ran when.
//
// Memory is fixed (at most about 10 MB, on the heap with the encoder):
// three chunks' bytes and matches, two finders and the path's costs.
#pragma once

#include <cstdint>
#include <memory>

#include "archive/chunk_worker.h"
#include "archive/input_source.h"
#include "lzh/block_planner.h"
#include "lzh/match_finder.h"

namespace lzh {

class OptimalParser {
 public:
  static constexpr int kChunkBytes = 32 * 1024;

  OptimalParser(archive::InputSource* source, BlockPlanner* planner, MatchLimits limits);
  OptimalParser(const OptimalParser&) = delete;
  OptimalParser& operator=(const OptimalParser&) = delete;

  enum class Step { kMore, kEnd, kReadFailed };
  // Parses the next chunk and hands its tokens to the planner.
  Step ParseChunk();

 private:
  // Bits a symbol is expected to take: the literal/length symbols, and the
  // distance classes with their extra bits. by_length repeats the match
  // lengths' costs indexed by length, with room for reads four at a time
  // past the longest.
  static constexpr int kByLengthSlots = kMaxMatch + 4;
  struct Costs {
    uint32_t literal_length[kLiteralLengthSymbols];
    uint32_t distance_class[kDistanceSymbols];
    uint32_t by_length[kByLengthSlots];
  };
  static void CostsFrom(const SymbolCounts& counts, Costs* costs);
  static void FirstGuess(Costs* costs);
  static void FillByLength(Costs* costs);

  // A chunk's own bytes, with the window before them (for its matches to
  // reach into) and what follows them up to a longest match, and every
  // match of each of its own positions.
  struct Chunk {
    int reach_back = 0;  // bytes of the window before the chunk's own
    int positions = 0;   // the chunk's own bytes
    int held = 0;        // all the bytes in `bytes`
    uint8_t bytes[kWindowSize + kChunkBytes + kMaxMatch + kMatchPadding];
    uint32_t first_match[kChunkBytes + 1];  // the position's matches start here in matches
    Match matches[kChunkBytes * kMaxMatchesPerSearch];
    const uint8_t* own() const { return bytes + reach_back; }
  };
  // Reads the next chunk's bytes into *chunk (no positions at the end of
  // the input); false when the read failed.
  bool ReadChunk(Chunk* chunk);
  // Reads the next chunk and hands it to the worker; false when the read
  // failed.
  bool HandNext();
  // Finds every match of the chunk's own positions (on a worker).
  static void Search(Chunk* chunk, MatchFinder* finder);
  void StartWorkers();

  // Finds the cheapest path through `chunk` under `costs`, then counts its
  // symbols into *counts.
  void FindPath(const Chunk& chunk, const Costs& costs, SymbolCounts* counts);
  void Relax(int p, uint32_t base, uint32_t distance, int from, int to, const Costs& costs);

  // Chunk k is read into chunks_[k % 3] and searched by workers_[k % 2]
  // while chunk k - 1 or k - 2 is parsed.
  static constexpr int kChunksHeld = 3;
  static constexpr int kWorkers = 2;

  archive::InputSource* source_;
  BlockPlanner* planner_;
  MatchLimits limits_;
  Costs costs_;                // from the path through the chunk before
  int64_t parsed_ = 0;         // chunks parsed
  int64_t handed_ = 0;         // chunks read and handed to a worker
  bool input_ended_ = false;   // no chunk is left to read
  bool source_ended_ = false;  // the source has given its last byte
  // The input the next chunk reads first: the window before its first
  // byte, and what the chunk before read past its end.
  uint8_t carry_[kWindowSize + kMaxMatch];
  int carry_length_ = 0;
  int carry_reach_back_ = 0;  // of it, bytes before the next chunk's first
  std::unique_ptr<Chunk> chunks_[kChunksHeld];
  std::unique_ptr<MatchFinder> finders_[kWorkers];
  // Per position, the cost of the cheapest path there and its last step
  // (StepLength, StepDistance); room for four at a time past the end.
  uint32_t path_cost_[kChunkBytes + 4];
  uint32_t step_to_[kChunkBytes + 4];
  std::unique_ptr<archive::ChunkWorker> workers_[kWorkers];  // last: they end first
};

}  // namespace lzh
