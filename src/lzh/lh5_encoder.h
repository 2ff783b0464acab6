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
#include "archive/status.h"
#include "lzh/block_writer.h"
#include "lzh/match_finder.h"

namespace lzh {

struct EncodeOutcome {
  archive::Status status;  // kOk, kReadError or kWriteError
  // Stopped, with kOk, once the output passed the limit: the member is
  // better stored.
  bool grew;
  uint64_t packed_size;  // bytes put into the output
};

struct EncoderSettings {
  MatchLimits limits;
};

// Compresses all of `source` into `out`. Stops, `grew`, once more than
// `give_up_above` bytes have been put.
EncodeOutcome EncodeLh5(archive::InputSource* source, archive::ByteOutput* out,
                        uint64_t give_up_above, const EncoderSettings& settings = {});

}  // namespace lzh
