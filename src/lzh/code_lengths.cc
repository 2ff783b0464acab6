#include "lzh/code_lengths.h"

#include <algorithm>
#include <cstring>

#include "lzh/lzh_format.h"

namespace lzh {

namespace {

constexpr int kMaxAlphabet = kLiteralLengthSymbols;

// Depths of an unlimited Huffman tree for the used symbols, given sorted by
// rising frequency. The two-queue method: leaves and merged nodes both
// come out in rising weight, so no heap is needed.
void TreeDepths(const uint32_t* weight, int n, uint8_t* depth) {
  uint64_t node_weight[kMaxAlphabet];
  int parent[2 * kMaxAlphabet];
  int next_leaf = 0, next_node = 0, nodes = 0;
  auto take = [&]() -> int {  // the lighter of the next leaf and next node; nodes are n + index
    if (next_leaf < n && (next_node >= nodes || weight[next_leaf] <= node_weight[next_node])) {
      return next_leaf++;
    }
    return n + next_node++;
  };
  auto weight_of = [&](int id) -> uint64_t { return id < n ? weight[id] : node_weight[id - n]; };
  for (int merged = 0; merged < n - 1; ++merged) {
    int a = take();
    int b = take();
    node_weight[nodes] = weight_of(a) + weight_of(b);
    parent[a] = n + nodes;
    parent[b] = n + nodes;
    ++nodes;
  }
  // The root is the last node; every other node's parent was made after it.
  uint8_t node_depth[kMaxAlphabet];
  int root = nodes - 1;
  node_depth[root] = 0;
  for (int i = root - 1; i >= 0; --i) node_depth[i] = node_depth[parent[n + i] - n] + 1;
  for (int i = 0; i < n; ++i) {
    int d = node_depth[parent[i] - n] + 1;
    depth[i] = static_cast<uint8_t>(std::min(d, 255));
  }
}

}  // namespace

int BuildCodeLengths(const uint32_t* freq, int count, int max_length, uint8_t* lengths) {
  std::memset(lengths, 0, count);
  int used[kMaxAlphabet];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    if (freq[i] != 0) used[n++] = i;
  }
  if (n < 2) return n;
  std::stable_sort(used, used + n, [&](int a, int b) { return freq[a] < freq[b]; });
  uint32_t weight[kMaxAlphabet];
  for (int i = 0; i < n; ++i) weight[i] = freq[used[i]];
  uint8_t depth[kMaxAlphabet];
  TreeDepths(weight, n, depth);

  // How many codes of each length, the long ones cut to max_length; then
  // the Kraft sum is brought back to exactly full: codes are lengthened
  // (the deepest first, costing the least) while it is over, and shortened
  // (by the smallest step that fits) while it is under.
  uint32_t at_length[kMaxCodeLength + 1] = {};
  for (int i = 0; i < n; ++i) ++at_length[std::min<int>(depth[i], max_length)];
  const uint64_t full = uint64_t{1} << max_length;
  uint64_t kraft = 0;
  for (int l = 1; l <= max_length; ++l) kraft += uint64_t{at_length[l]} << (max_length - l);
  while (kraft > full) {
    int l = max_length - 1;
    while (at_length[l] == 0) --l;
    --at_length[l];
    ++at_length[l + 1];
    kraft -= uint64_t{1} << (max_length - l - 1);
  }
  while (kraft < full) {
    int l = max_length;
    while (at_length[l] == 0 || (uint64_t{1} << (max_length - l)) > full - kraft) --l;
    --at_length[l];
    ++at_length[l - 1];
    kraft += uint64_t{1} << (max_length - l);
  }
  // The most frequent symbols take the shortest codes.
  int next = n - 1;
  for (int l = 1; l <= max_length; ++l) {
    for (uint32_t k = 0; k < at_length[l]; ++k) lengths[used[next--]] = static_cast<uint8_t>(l);
  }
  return n;
}

void CanonicalCodes(const uint8_t* lengths, int count, uint16_t* codes) {
  uint32_t at_length[kMaxCodeLength + 2] = {};
  for (int i = 0; i < count; ++i) ++at_length[lengths[i]];
  at_length[0] = 0;
  uint32_t next[kMaxCodeLength + 2] = {};
  uint32_t code = 0;
  for (int l = 1; l <= kMaxCodeLength; ++l) {
    code = (code + at_length[l - 1]) << 1;
    next[l] = code;
  }
  for (int i = 0; i < count; ++i) {
    codes[i] = lengths[i] == 0 ? 0 : static_cast<uint16_t>(next[lengths[i]]++);
  }
}

uint64_t CodedBits(const uint32_t* freq, const uint8_t* lengths, int count) {
  uint64_t bits = 0;
  for (int i = 0; i < count; ++i) bits += uint64_t{freq[i]} * lengths[i];
  return bits;
}

}  // namespace lzh
