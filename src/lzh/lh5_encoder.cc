/*
 * Runs the parser chunk by chunk, feeding the block planner, which writes finished blocks through
 * the bit writer into the output. After each chunk, read failure is checked first, then write
 * failure, then size.
 */
#include "lzh/lh5_encoder.h"

#include <memory>

#include "lzh/block_planner.h"
#include "lzh/optimal_parser.h"

namespace lzh {

namespace {

// Declaration order matters: planner keeps the address of bits and parser gets that of planner, so
// each is built after what it points to.
struct EncoderState {
  EncoderState(archive::InputSource* source, archive::ByteOutput* out, const MatchLimits& limits)
      : bits(out), planner(&bits), parser(source, &planner, limits) {}
  archive::MsbBitWriter bits;
  BlockPlanner planner;
  OptimalParser parser;
};

}  // namespace

EncodeOutcome EncodeLh5(archive::InputSource* source, archive::ByteOutput* out,
                        uint64_t give_up_above, const EncoderSettings& settings) {
  // About 1 MB of tables and buffers: on the heap, not the stack.
  auto state = std::make_unique<EncoderState>(source, out, settings.limits);
  const uint64_t start = out->count();
  auto packed = [&]() { return out->count() - start; };
  auto stop = [&](archive::Status status, bool grew = false) {
    return EncodeOutcome{status, grew, packed()};
  };
  for (;;) {
    OptimalParser::Step step = state->parser.ParseChunk();
    if (step == OptimalParser::Step::kReadFailed) return stop(archive::Status::kReadError);
    if (out->failed()) return stop(archive::Status::kWriteError);
    if (packed() > give_up_above) return stop(archive::Status::kOk, true);
    if (step == OptimalParser::Step::kEnd) break;
  }
  // Finish writes the waiting blocks through bits, so the padding must come after it. Those blocks
  // can push the size past the limit, hence the last comparison.
  state->planner.Finish();
  state->bits.AlignToByte();
  if (out->failed()) return stop(archive::Status::kWriteError);
  return stop(archive::Status::kOk, packed() > give_up_above);
}

}  // namespace lzh
