#include "arc/squeeze.h"

#include <algorithm>
#include <queue>

#include "archive/little_endian.h"

namespace arc {

namespace {

// Codes longer than this are never needed in practice; counts are halved
// until the tree fits, so that every code goes out in one write.
constexpr int kMaxCodeLength = 24;

void Put16(archive::ByteOutput* out, uint16_t v) {
  uint8_t field[2];
  archive::Store16(field, v);
  out->Put(field, 2);
}

}  // namespace

bool SqueezeCode::BuildWithin(const uint64_t counts[256], int max_length) {
  using Item = std::pair<uint64_t, int>;  // weight, node (ties: lower node first)
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  for (int s = 0; s < 256; ++s) {
    if (counts[s] > 0) queue.push({counts[s], s});
  }
  queue.push({1, kSqueezeEnd});
  std::vector<int> left, right;  // of inner node i (numbered kSqueezeSymbols + i)
  if (queue.size() == 1) {
    // Only the end symbol: one node, both children the end.
    left.push_back(kSqueezeEnd);
    right.push_back(kSqueezeEnd);
  }
  while (queue.size() > 1) {
    Item a = queue.top();
    queue.pop();
    Item b = queue.top();
    queue.pop();
    left.push_back(a.second);
    right.push_back(b.second);
    queue.push({a.first + b.first, kSqueezeSymbols + static_cast<int>(left.size()) - 1});
  }
  // Number the inner nodes from the root down, breadth first; collect codes.
  nodes_.clear();
  std::fill(std::begin(lengths_), std::end(lengths_), 0);
  std::fill(std::begin(codes_), std::end(codes_), 0);
  struct Visit {
    int node;
    uint32_t code;
    int length;
  };
  std::vector<Visit> order{{kSqueezeSymbols + static_cast<int>(left.size()) - 1, 0, 0}};
  for (size_t at = 0; at < order.size(); ++at) {
    Visit v = order[at];
    Node node;
    for (int side = 0; side < 2; ++side) {
      int child = side == 0 ? left[v.node - kSqueezeSymbols] : right[v.node - kSqueezeSymbols];
      uint32_t code = v.code | (static_cast<uint32_t>(side) << v.length);
      int length = v.length + 1;
      if (length > max_length) return false;
      if (child < kSqueezeSymbols) {
        node.child[side] = static_cast<int16_t>(-1 - child);
        codes_[child] = code;
        lengths_[child] = static_cast<uint8_t>(length);
      } else {
        node.child[side] = static_cast<int16_t>(order.size());
        order.push_back({child, code, length});
      }
    }
    nodes_.push_back(node);
  }
  return true;
}

void SqueezeCode::Build(const uint64_t counts[256]) {
  uint64_t scaled[256];
  std::copy(counts, counts + 256, scaled);
  while (!BuildWithin(scaled, kMaxCodeLength)) {
    for (uint64_t& c : scaled) c = c == 0 ? 0 : (c + 1) / 2;
  }
}

uint64_t SqueezeCode::EncodedSize(const uint64_t counts[256]) const {
  uint64_t bits = lengths_[kSqueezeEnd];
  for (int s = 0; s < 256; ++s) bits += counts[s] * lengths_[s];
  return 2 + 4 * nodes_.size() + (bits + 7) / 8;
}

void SqueezeCode::WriteTree(archive::ByteOutput* out) const {
  Put16(out, static_cast<uint16_t>(nodes_.size()));
  for (const Node& node : nodes_) {
    for (int16_t child : node.child) Put16(out, static_cast<uint16_t>(child));
  }
}

}  // namespace arc
