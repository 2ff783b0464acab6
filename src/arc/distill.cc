#include "arc/distill.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <queue>
#include <utility>
#include <vector>

namespace arc {

namespace {

// Codes longer than this never occur on real data; counts are halved until
// the tree fits, so that every code goes out in one write.
constexpr int kMaxCodeLength = 28;

// unar reads a byte past the one that holds the end symbol (it fails
// with "attempted to read more data than was available" when the data end
// there), and no bit stream (after the count and the width) shorter than
// four bytes: the stream ends with a zero byte, and is padded to four.
constexpr uint64_t kTrailingBytes = 1;
constexpr uint64_t kShortestStream = 4;

// The distance's upper bits d (0-63): their code, bits in reading order.
constexpr const char* kDistanceCode[64] = {
    "000",      "0100",     "0010",     "0011",     "10000",    "01100",    "01010",    "01110",
    "10001",    "01101",    "01011",    "01111",    "101000",   "100100",   "101100",   "101010",
    "100110",   "101110",   "101001",   "100101",   "101101",   "101011",   "100111",   "101111",
    "1100000",  "1110000",  "1101000",  "1100100",  "1110100",  "1101100",  "1100010",  "1110010",
    "1101010",  "1100110",  "1110110",  "1101110",  "1100001",  "1110001",  "1101001",  "1100101",
    "1110101",  "1101101",  "1100011",  "1110011",  "1101011",  "1100111",  "1110111",  "1101111",
    "11110000", "11111000", "11110100", "11111100", "11110010", "11111010", "11110110", "11111110",
    "11110001", "11111001", "11110101", "11111101", "11110011", "11111011", "11110111", "11111111"};

struct BitCode {
  uint32_t value;  // the first bit read in bit 0
  int length;
};

constexpr BitCode DistanceCode(int d) {
  BitCode c{0, 0};
  for (const char* p = kDistanceCode[d]; *p != '\0'; ++p, ++c.length) {
    if (*p == '1') c.value |= 1u << c.length;
  }
  return c;
}

struct DistanceCodes {
  BitCode of[64];
  constexpr DistanceCodes() : of() {
    for (int d = 0; d < 64; ++d) of[d] = DistanceCode(d);
  }
};
constexpr DistanceCodes kDistance;

// The bits of a match's distance after `produced` bytes.
struct DistanceBits {
  uint32_t value;
  int length;
};
DistanceBits EncodeDistance(uint32_t distance, uint64_t produced) {
  int extra = DistillExtraBits(produced);
  uint32_t v = distance - 1;
  BitCode prefix = kDistance.of[v >> extra];
  return {prefix.value | (v & ((1u << extra) - 1)) << prefix.length, prefix.length + extra};
}

int BitsFor(uint32_t value) {
  int bits = 1;
  while ((value >> bits) != 0) ++bits;
  return bits;
}

}  // namespace

int DistillExtraBits(uint64_t produced) {
  // The window reachable with e plain bits is 64 << e bytes; each range
  // starts where the bytes produced outgrow the one before (4, 68, 196...).
  static constexpr uint64_t kFrom[] = {4, 68, 196, 452, 964, 1988, 4036};
  int e = 0;
  while (e < 7 && produced >= kFrom[e]) ++e;
  return e;
}

void DistillCounts::Reset() {
  std::fill(std::begin(counts_), std::end(counts_), 0);
  distance_bits_ = 0;
  produced_ = 0;
}

void DistillCounts::Take(const Lz77Token* tokens, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Lz77Token& t = tokens[i];
    if (t.length == 0) {
      ++counts_[t.value];
      ++produced_;
    } else {
      ++counts_[257 + t.length - Lz77Parser::kMinMatch];
      distance_bits_ += EncodeDistance(t.value, produced_).length;
      produced_ += t.length;
    }
  }
}

uint64_t DistillCounts::EstimatedBits() const {
  uint64_t total = 0;
  for (uint64_t c : counts_) total += c;
  double bits = 0;
  for (uint64_t c : counts_) {
    if (c > 0) bits += static_cast<double>(c) * std::log2(static_cast<double>(total) / c);
  }
  return static_cast<uint64_t>(bits) + distance_bits_;
}

void LengthSplit::Clear() {
  std::fill(std::begin(first_part_), std::end(first_part_), 0);
  any_ = false;
}

bool LengthSplit::Choose(const DistillCounts& counts) {
  Clear();
  const uint64_t* c = counts.counts();
  auto used = [&](int length) {
    return c[257 + length - Lz77Parser::kMinMatch] > 0 && first_part_[length] == 0;
  };
  // Shortest first: a length cut can be no part of a longer one.
  for (int length = 2 * Lz77Parser::kMinMatch; length <= Lz77Parser::kMaxMatch; ++length) {
    uint64_t n = c[257 + length - Lz77Parser::kMinMatch];
    if (n == 0 || n > kRareUpTo) continue;
    for (int first = length - Lz77Parser::kMinMatch; first >= Lz77Parser::kMinMatch; --first) {
      if (used(first) && used(length - first)) {
        first_part_[length] = static_cast<uint8_t>(first);
        any_ = true;
        break;
      }
    }
  }
  return any_;
}

void LengthSplit::Take(const Lz77Token* tokens, size_t n) {
  Lz77Token out[2 * 512];
  size_t used = 0;
  for (size_t i = 0; i < n; ++i) {
    if (used + 2 > std::size(out)) {
      next_->Take(out, used);
      used = 0;
    }
    const Lz77Token& t = tokens[i];
    int first = t.length == 0 ? 0 : first_part_[t.length];
    if (first == 0) {
      out[used++] = t;
    } else {
      out[used++] = {static_cast<uint16_t>(first), t.value};
      out[used++] = {static_cast<uint16_t>(t.length - first), t.value};
    }
  }
  next_->Take(out, used);
}

bool DistillCode::BuildWithin(const uint64_t counts[kDistillSymbols], int max_length) {
  using Item = std::pair<uint64_t, int>;  // weight, node (ties: lower node first)
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  for (int s = 0; s < kDistillSymbols; ++s) {
    if (counts[s] > 0) queue.push({counts[s], s});
  }
  // Inner node k is the pair at 2k, so the one made last, the root, is
  // the pair at N - 2.
  std::vector<std::pair<int, int>> inner;  // children: a symbol, or kDistillSymbols + k
  while (queue.size() > 1) {
    Item a = queue.top();
    queue.pop();
    Item b = queue.top();
    queue.pop();
    inner.push_back({a.second, b.second});
    queue.push({a.first + b.first, kDistillSymbols + static_cast<int>(inner.size()) - 1});
  }
  entries_ = 2 * static_cast<int>(inner.size());
  std::fill(std::begin(lengths_), std::end(lengths_), 0);
  std::fill(std::begin(codes_), std::end(codes_), 0);
  uint32_t widest = 0;
  for (size_t k = 0; k < inner.size(); ++k) {
    for (int side = 0; side < 2; ++side) {
      int child = side == 0 ? inner[k].first : inner[k].second;
      uint32_t value = child < kDistillSymbols
                           ? static_cast<uint32_t>(entries_ + child)
                           : static_cast<uint32_t>(2 * (child - kDistillSymbols));
      table_[2 * k + side] = static_cast<uint16_t>(value);
      widest = std::max(widest, value);
    }
  }
  entry_bits_ = BitsFor(widest);
  // Codes from the root down: a child's code is its parent's and the bit.
  struct Visit {
    int pair;
    uint32_t code;
    int length;
  };
  std::vector<Visit> order{{entries_ - 2, 0, 0}};
  for (size_t at = 0; at < order.size(); ++at) {
    Visit v = order[at];
    for (int side = 0; side < 2; ++side) {
      uint32_t value = table_[v.pair + side];
      uint32_t code = v.code | static_cast<uint32_t>(side) << v.length;
      int length = v.length + 1;
      if (length > max_length) return false;
      if (value >= static_cast<uint32_t>(entries_)) {
        codes_[value - entries_] = code;
        lengths_[value - entries_] = static_cast<uint8_t>(length);
      } else {
        order.push_back({static_cast<int>(value), code, length});
      }
    }
  }
  return true;
}

void DistillCode::Build(const DistillCounts& counts) {
  uint64_t scaled[kDistillSymbols];
  std::copy(counts.counts(), counts.counts() + kDistillSymbols, scaled);
  scaled[kDistillEnd] = 1;
  // A tree needs two leaves: an empty member gets a byte it never uses.
  bool alone =
      std::count_if(std::begin(scaled), std::end(scaled), [](uint64_t c) { return c > 0; }) == 1;
  if (alone) scaled[0] = 1;
  while (!BuildWithin(scaled, kMaxCodeLength)) {
    for (uint64_t& c : scaled) c = c == 0 ? 0 : (c + 1) / 2;
  }
}

uint64_t DistillCode::EncodedSize(const DistillCounts& counts) const {
  uint64_t bits = static_cast<uint64_t>(entries_) * static_cast<uint64_t>(entry_bits_) +
                  lengths_[kDistillEnd] + counts.distance_bits();
  for (int s = 0; s < kDistillSymbols; ++s) bits += counts.counts()[s] * lengths_[s];
  return 3 + std::max<uint64_t>((bits + 7) / 8 + kTrailingBytes, kShortestStream);
}

DistillWriter::DistillWriter(const DistillCode* code, archive::ByteOutput* out)
    : code_(code), out_(out), start_(out->count()), bits_(out) {
  bits_.Write(static_cast<uint32_t>(code->entries()), 16);
  bits_.Write(static_cast<uint32_t>(code->entry_bits()), 8);
  for (int i = 0; i < code->entries(); ++i) bits_.Write(code->entry(i), code->entry_bits());
}

void DistillWriter::Take(const Lz77Token* tokens, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Lz77Token& t = tokens[i];
    if (t.length == 0) {
      bits_.Write(code_->code(t.value), code_->length(t.value));
      ++produced_;
    } else {
      int symbol = 257 + t.length - Lz77Parser::kMinMatch;
      bits_.Write(code_->code(symbol), code_->length(symbol));
      DistanceBits d = EncodeDistance(t.value, produced_);
      bits_.Write(d.value, d.length);
      produced_ += t.length;
    }
  }
}

void DistillWriter::Finish() {
  bits_.Write(code_->code(kDistillEnd), code_->length(kDistillEnd));
  bits_.AlignToByte();
  for (uint64_t i = 0; i < kTrailingBytes; ++i) out_->Put(0);
  while (out_->count() - start_ < 3 + kShortestStream) out_->Put(0);
}

}  // namespace arc
