// Distilled data (PAK's method 11): LZ77 tokens (lz77_parser.h) coded with
// one Huffman code for the whole member, no run-length packing first.
//
// The data start with the code as a table: a 16-bit count N of entries
// (pairs, at most 628), a byte B, then the N entries of B bits each, the
// first of one bit stream read least significant bit first. Entry i and
// i + 1 are a node's children for the bits 0 and 1; the root is the pair
// at N - 2; an entry of N or more is the leaf of symbol entry - N, a
// smaller one the index of the next pair. Symbols 0-255 are bytes, 256
// ends the data, 257 + k is a match of length k + 3, followed by the
// distance: a fixed prefix code for its upper bits and, below them, as
// many plain bits as the bytes produced so far call for (more once more
// of the window can be reached).
#pragma once

#include <cstdint>

#include "arc/lz77_parser.h"
#include "archive/bit_writer.h"
#include "archive/byte_output.h"

namespace arc {

constexpr int kDistillEnd = 256;
constexpr int kDistillSymbols = 257 + Lz77Parser::kMaxMatch - Lz77Parser::kMinMatch + 1;

// The plain low bits of a distance once `produced` bytes are out.
int DistillExtraBits(uint64_t produced);

// Symbol counts and distance bits of a member's tokens: all its code
// needs, and all its length needs besides.
class DistillCounts : public Lz77Sink {
 public:
  void Reset();
  void Take(const Lz77Token* tokens, size_t n) override;
  const uint64_t* counts() const { return counts_; }  // the end symbol not among them
  uint64_t distance_bits() const { return distance_bits_; }
  uint64_t produced() const { return produced_; }
  // The bits an ideal code for the counts so far would take, distances
  // included: near what the distilled data will come to.
  uint64_t EstimatedBits() const;

 private:
  uint64_t counts_[kDistillSymbols] = {};
  uint64_t distance_bits_ = 0;
  uint64_t produced_ = 0;
};

// Matches of rare lengths cut in two of lengths in use, at the same
// distance (the second part goes on copying where the first stopped): a
// length used once or twice costs more as a leaf of the code than as one
// more match. Plan decides, from the kept tokens of a member, whether it
// pays; the writer then cuts the same matches.
class LengthSplit : public Lz77Sink {
 public:
  // Chooses the cuts for `counts`; false when there is none to make.
  bool Choose(const DistillCounts& counts);
  void Clear();
  bool any() const { return any_; }
  void set_next(Lz77Sink* next) { next_ = next; }
  void Take(const Lz77Token* tokens, size_t n) override;

 private:
  static constexpr int kRareUpTo = 2;
  Lz77Sink* next_ = nullptr;
  bool any_ = false;
  uint8_t first_part_[Lz77Parser::kMaxMatch + 1] = {};  // 0: not cut
};

class DistillCode {
 public:
  // Builds the code for the counted symbols and the end symbol.
  void Build(const DistillCounts& counts);
  // The distilled data's whole length: table, codes, end, padding.
  uint64_t EncodedSize(const DistillCounts& counts) const;

  int entries() const { return entries_; }
  int entry_bits() const { return entry_bits_; }
  uint16_t entry(int i) const { return table_[i]; }
  uint32_t code(int symbol) const { return codes_[symbol]; }
  int length(int symbol) const { return lengths_[symbol]; }

 private:
  bool BuildWithin(const uint64_t counts[kDistillSymbols], int max_length);

  int entries_ = 0;
  int entry_bits_ = 1;
  uint16_t table_[2 * (kDistillSymbols - 1)] = {};
  uint32_t codes_[kDistillSymbols] = {};
  uint8_t lengths_[kDistillSymbols] = {};
};

// Writes tokens in a built code: the table at once, then each token.
class DistillWriter : public Lz77Sink {
 public:
  DistillWriter(const DistillCode* code, archive::ByteOutput* out);
  void Take(const Lz77Token* tokens, size_t n) override;
  // The end symbol and the padding.
  void Finish();

 private:
  const DistillCode* code_;
  archive::ByteOutput* out_;
  uint64_t start_;
  archive::LsbBitWriter bits_;
  uint64_t produced_ = 0;
};

}  // namespace arc
