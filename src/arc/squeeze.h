// Squeezed data (ARC method 4): the packed form coded with one Huffman
// code for the whole member. The data starts with the code's tree: a
// 16-bit count of nodes, then per node two 16-bit children, a node's index
// (0 is the root) or, negative, a leaf: -1 - symbol. Symbol 256 ends the
// data. Bits are read least significant first; 0 takes a node's first
// child.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/bit_writer.h"
#include "archive/byte_output.h"

namespace arc {

constexpr int kSqueezeSymbols = 257;
constexpr int kSqueezeEnd = 256;

class SqueezeCode {
 public:
  // Builds the code for bytes occurring `counts` times each (the end
  // symbol is added once).
  void Build(const uint64_t counts[256]);
  // The squeezed data's whole length: tree, codes, end symbol, padding.
  uint64_t EncodedSize(const uint64_t counts[256]) const;
  void WriteTree(archive::ByteOutput* out) const;

  uint32_t code(int symbol) const { return codes_[symbol]; }
  int length(int symbol) const { return lengths_[symbol]; }

 private:
  struct Node {
    int16_t child[2];
  };
  bool BuildWithin(const uint64_t counts[256], int max_length);

  std::vector<Node> nodes_;
  uint32_t codes_[kSqueezeSymbols] = {};
  uint8_t lengths_[kSqueezeSymbols] = {};
};

// Takes packed bytes and writes their codes.
class SqueezeEncoder {
 public:
  SqueezeEncoder(const SqueezeCode* code, archive::ByteOutput* out) : code_(code), bits_(out) {}
  void Put(const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) bits_.Write(code_->code(data[i]), code_->length(data[i]));
  }
  void Finish() {
    bits_.Write(code_->code(kSqueezeEnd), code_->length(kSqueezeEnd));
    bits_.AlignToByte();
  }

 private:
  const SqueezeCode* code_;
  archive::LsbBitWriter bits_;
};

}  // namespace arc
