#include "lzh/optimal_parser.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "lzh/code_lengths.h"

namespace lzh {

namespace {

constexpr int kEveryLengthUpTo = 24;

uint32_t LengthSymbol(int length) { return kFirstLengthSymbol + length - kMinMatch; }

// A step of the path: its length in the low half (1 for a literal), a
// match's distance in the high half.
int StepLength(uint32_t step) { return static_cast<int>(step & 0xFFFF); }
int StepDistance(uint32_t step) { return static_cast<int>(step >> 16); }

}  // namespace

OptimalParser::OptimalParser(archive::InputSource* source, BlockPlanner* planner,
                             MatchLimits limits)
    : source_(source), planner_(planner), limits_(limits) {
  FirstGuess(&costs_);
}

void OptimalParser::StartWorkers() {
  for (int w = 0; w < kWorkers; ++w) {
    if (finders_[w] == nullptr) finders_[w] = std::make_unique<MatchFinder>(limits_);
    MatchFinder* finder = finders_[w].get();
    // The worker is handed the chunk to search by its index.
    workers_[w] = std::make_unique<archive::ChunkWorker>(
        [this, finder](const uint8_t*, size_t index) { Search(chunks_[index].get(), finder); });
  }
}

// Lengths of a code for the counts, where every symbol has a code: one
// that did not occur is priced as one of the rarest that did.
void OptimalParser::CostsFrom(const SymbolCounts& counts, Costs* costs) {
  uint32_t freq[kLiteralLengthSymbols];
  uint8_t lengths[kLiteralLengthSymbols];
  for (int i = 0; i < kLiteralLengthSymbols; ++i) freq[i] = 2 * counts.literal_length[i] + 1;
  BuildCodeLengths(freq, kLiteralLengthSymbols, kMaxCodeLength, lengths);
  for (int i = 0; i < kLiteralLengthSymbols; ++i) costs->literal_length[i] = lengths[i];
  FillByLength(costs);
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
  FillByLength(costs);
}

void OptimalParser::FillByLength(Costs* costs) {
  for (int length = 0; length < kMinMatch; ++length) costs->by_length[length] = 0;
  for (int length = kMinMatch; length <= kMaxMatch; ++length) {
    costs->by_length[length] = costs->literal_length[LengthSymbol(length)];
  }
  for (int length = kMaxMatch + 1; length < kByLengthSlots; ++length) costs->by_length[length] = 0;
}

// Offers the match of each length in [from, to] at p, `distance` back, to
// the positions it leads to. Four lengths at a time where the processor
// has the vectors for it: this is the innermost loop of the parse.
inline void OptimalParser::Relax(int p, uint32_t base, uint32_t distance, int from, int to,
                                 const Costs& costs) {
  uint32_t* cost = path_cost_ + p;
  uint32_t* step = step_to_ + p;
  int length = from;
#ifdef __SSE2__
  const __m128i vbase = _mm_set1_epi32(static_cast<int>(base));
  const __m128i vdistance = _mm_set1_epi32(static_cast<int>(distance << 16));
  const __m128i vto = _mm_set1_epi32(to);
  for (; length <= to; length += 4) {
    const __m128i lengths = _mm_add_epi32(_mm_set1_epi32(length), _mm_setr_epi32(0, 1, 2, 3));
    const __m128i c = _mm_add_epi32(
        vbase, _mm_loadu_si128(reinterpret_cast<const __m128i*>(costs.by_length + length)));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cost + length));
    const __m128i better = _mm_andnot_si128(_mm_cmpgt_epi32(lengths, vto), _mm_cmpgt_epi32(old, c));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cost + length),
                     _mm_or_si128(_mm_and_si128(better, c), _mm_andnot_si128(better, old)));
    const __m128i old_step = _mm_loadu_si128(reinterpret_cast<const __m128i*>(step + length));
    const __m128i new_step = _mm_or_si128(vdistance, lengths);
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(step + length),
        _mm_or_si128(_mm_and_si128(better, new_step), _mm_andnot_si128(better, old_step)));
  }
#else
  for (; length <= to; ++length) {
    const uint32_t c = base + costs.by_length[length];
    if (c < cost[length]) {
      cost[length] = c;
      step[length] = distance << 16 | static_cast<uint32_t>(length);
    }
  }
#endif
}

void OptimalParser::FindPath(const Chunk& chunk, const Costs& costs, SymbolCounts* counts) {
  const int n = chunk.positions;
  const uint8_t* bytes = chunk.own();
  constexpr uint32_t kUnreached = INT32_MAX;              // compared as signed four at a time
  std::fill(path_cost_, path_cost_ + n + 4, kUnreached);  // and the lanes read past the end
  path_cost_[0] = 0;
  for (int p = 0; p < n; ++p) {
    const uint32_t here = path_cost_[p];
    uint32_t literal = here + costs.literal_length[bytes[p]];
    if (literal < path_cost_[p + 1]) {
      path_cost_[p + 1] = literal;
      step_to_[p + 1] = 1;
    }
    int shorter = kMinMatch - 1;
    const int room = n - p;
    for (uint32_t m = chunk.first_match[p]; m < chunk.first_match[p + 1] && shorter < room; ++m) {
      const int longest = std::min<int>(chunk.matches[m].length, room);
      const uint32_t distance = chunk.matches[m].distance;
      const uint32_t base = here + costs.distance_class[DistanceClass(distance - 1)];
      // Past kEveryLengthUpTo only the match's own length is weighed: a
      // long match is rarely worth cutting short, and trying each of its
      // lengths would cost most of the parse's time.
      const int every_up_to = std::min(longest, std::max(shorter, kEveryLengthUpTo));
      if (longest > every_up_to) {
        Relax(p, base, distance, longest, longest, costs);
      }
      if (every_up_to > shorter) Relax(p, base, distance, shorter + 1, every_up_to, costs);
      shorter = longest;
    }
  }
  // The path is read back from its end; each step is turned to face
  // forward in place: step_to_[start] then holds the step taken from start.
  *counts = SymbolCounts{};
  int at = n;
  uint32_t next = 0;
  while (at > 0) {
    uint32_t step = step_to_[at];
    step_to_[at] = next;
    next = step;
    at -= StepLength(step);
  }
  step_to_[0] = next;
  for (int p = 0; p < n; p += StepLength(step_to_[p])) {
    const uint32_t step = step_to_[p];
    if (StepLength(step) == 1) {
      ++counts->literal_length[bytes[p]];
    } else {
      ++counts->literal_length[LengthSymbol(StepLength(step))];
      ++counts->distance_class[DistanceClass(StepDistance(step) - 1u)];
    }
  }
}

bool OptimalParser::ReadChunk(Chunk* chunk) {
  std::memcpy(chunk->bytes, carry_, carry_length_);
  int held = carry_length_;
  const int want = carry_reach_back_ + kChunkBytes + kMaxMatch;
  while (held < want && !source_ended_) {
    long got = source_->Read(chunk->bytes + held, want - held);
    if (got < 0) return false;
    if (got == 0) source_ended_ = true;
    held += static_cast<int>(got);
  }
  std::memset(chunk->bytes + held, 0, kMatchPadding);
  chunk->reach_back = carry_reach_back_;
  chunk->held = held;
  chunk->positions = std::min(held - carry_reach_back_, kChunkBytes);
  // The next chunk reaches back a window from its first byte.
  const int next_first = chunk->reach_back + chunk->positions;
  const int keep_from = std::max(0, next_first - kWindowSize);
  carry_length_ = held - keep_from;
  std::memcpy(carry_, chunk->bytes + keep_from, carry_length_);
  carry_reach_back_ = next_first - keep_from;
  return true;
}

bool OptimalParser::HandNext() {
  std::unique_ptr<Chunk>& slot = chunks_[handed_ % kChunksHeld];
  // Made when first needed, and not zeroed: only what is read and found
  // is touched, so a small file costs little.
  if (slot == nullptr) slot.reset(new Chunk);
  Chunk* chunk = slot.get();
  if (!ReadChunk(chunk)) return false;
  if (chunk->positions == 0) {
    input_ended_ = true;
    return true;
  }
  if (handed_ == 0 && source_ended_ && chunk->reach_back + chunk->positions == chunk->held) {
    // The whole input in one chunk, as most files are: searched here, with
    // no thread started for it.
    if (finders_[0] == nullptr) finders_[0] = std::make_unique<MatchFinder>(limits_);
    Search(chunk, finders_[0].get());
  } else {
    if (workers_[0] == nullptr) StartWorkers();
    workers_[handed_ % kWorkers]->Hand(nullptr, static_cast<size_t>(handed_ % kChunksHeld));
  }
  ++handed_;
  return true;
}

void OptimalParser::Search(Chunk* chunk, MatchFinder* finder) {
  finder->Start(chunk->bytes, static_cast<uint32_t>(chunk->held));
  for (int i = 0; i < chunk->reach_back; ++i) finder->Insert(static_cast<uint32_t>(i));
  uint32_t m = 0;
  int searched_from = 0;  // positions before it lie inside a match too long to search within
  for (int n = 0; n < chunk->positions; ++n) {
    chunk->first_match[n] = m;
    const auto position = static_cast<uint32_t>(chunk->reach_back + n);
    if (n < searched_from) {
      finder->Insert(position);
      continue;
    }
    int found = finder->InsertAndFindAll(position, chunk->matches + m);
    if (found > 0 && chunk->matches[m + found - 1].length >= finder->nice_length()) {
      searched_from = n + chunk->matches[m + found - 1].length;
    }
    m += static_cast<uint32_t>(found);
  }
  chunk->first_match[chunk->positions] = m;
}

OptimalParser::Step OptimalParser::ParseChunk() {
  while (!input_ended_ && handed_ < kWorkers) {
    if (!HandNext()) return Step::kReadFailed;
  }
  if (parsed_ == handed_) return Step::kEnd;
  if (workers_[0] != nullptr) workers_[parsed_ % kWorkers]->Wait();
  const Chunk& chunk = *chunks_[parsed_ % kChunksHeld];
  // The worker just done takes the chunk after the next while this one is
  // parsed; its slot held the chunk parsed last.
  if (!input_ended_ && !HandNext()) return Step::kReadFailed;

  // The first chunk is parsed once under a guess, to have lengths to
  // parse it under; every later one starts from the chunk before.
  SymbolCounts counts;
  const int parses = parsed_ == 0 ? 2 : 1;
  for (int k = 0; k < parses; ++k) {
    FindPath(chunk, costs_, &counts);
    CostsFrom(counts, &costs_);
  }
  const uint8_t* bytes = chunk.own();
  for (int p = 0; p < chunk.positions; p += StepLength(step_to_[p])) {
    const uint32_t step = step_to_[p];
    if (StepLength(step) == 1) {
      planner_->AddLiteral(bytes[p]);
    } else {
      planner_->AddMatch(StepLength(step), StepDistance(step));
    }
  }
  ++parsed_;
  return Step::kMore;
}

}  // namespace lzh
