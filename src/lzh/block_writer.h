// One -lh5- block: its symbol count, the three code tables (the code for
// the code lengths, the literal/length lengths sent through it, the
// distance-class lengths) and then the symbols. Also the exact size a block
// of given symbol counts would take, so that the encoder can weigh where
// blocks should end before writing any.
#pragma once

#include <cstdint>

#include "archive/bit_writer.h"
#include "lzh/lzh_format.h"

namespace lzh {

struct SymbolCounts {
  uint32_t literal_length[kLiteralLengthSymbols] = {};
  uint32_t distance_class[kDistanceSymbols] = {};

  void Add(const SymbolCounts& other);
};

// The distance class of a coded distance (distance - 1): its bit length.
inline int DistanceClass(uint32_t coded) { return coded == 0 ? 0 : 32 - __builtin_clz(coded); }

// A symbol of the stream: a literal byte or a match length's symbol, and
// for a match the distance less one.
struct Token {
  uint16_t symbol;
  uint16_t coded_distance;
};

// Bits the block would take, header and all (before the final padding).
uint64_t BlockBits(const SymbolCounts& counts);

// Writes tokens[0..count) (1 .. kMaxBlockSymbols) as one block; `counts`
// are their symbol counts.
void WriteBlock(const Token* tokens, int count, const SymbolCounts& counts,
                archive::MsbBitWriter* out);

}  // namespace lzh
