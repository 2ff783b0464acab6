// The -lh5- encoder: matches found by the hash chains, the literals and
// matches chosen by their cost (lzh/optimal_parser.h), collected into
// blocks whose ends are chosen for the smallest output, then written as
// static Huffman blocks.
//
// Memory is fixed: the input streams through the match finder, and at most
// kSegmentsHeld segments of tokens wait for their block to be decided.
#pragma once

#include <cstdint>

#include "archive/byte_output.h"
#include "archive/input_source.h"
#include "lzh/block_writer.h"
#include "lzh/match_finder.h"

namespace lzh {

enum class EncodeResult {
  kDone,
  kGrew,         // the output passed the limit: the member is better stored
  kReadFailed,   // the source failed
  kWriteFailed,  // the output refused the bytes
};

struct EncodeOutcome {
  EncodeResult result;
  uint64_t packed_size;  // bytes put into the output
};

struct EncoderSettings {
  MatchLimits limits;
};

// Compresses all of `source` into `out`. Stops with kGrew once more than
// `give_up_above` bytes have been put.
EncodeOutcome EncodeLh5(archive::InputSource* source, archive::ByteOutput* out,
                        uint64_t give_up_above, const EncoderSettings& settings = {});

}  // namespace lzh
