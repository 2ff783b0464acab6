#include "lzh/lh5_encoder.h"

#include <memory>

#include "lzh/block_planner.h"

namespace lzh {

namespace {

struct EncoderState {
  EncoderState(archive::InputSource* source, archive::ByteOutput* out, const MatchLimits& limits)
      : finder(source, limits), bits(out), planner(&bits) {}
  MatchFinder finder;
  archive::MsbBitWriter bits;
  BlockPlanner planner;
};

}  // namespace

EncodeOutcome EncodeLh5(archive::InputSource* source, archive::ByteOutput* out,
                        uint64_t give_up_above, const EncoderSettings& settings) {
  // About 600 KB of tables and buffers: on the heap, not the stack.
  auto state = std::make_unique<EncoderState>(source, out, settings.limits);
  MatchFinder& mf = state->finder;
  BlockPlanner& planner = state->planner;
  const uint64_t start = out->count();
  auto packed = [&]() { return out->count() - start; };
  auto stop = [&](archive::Status status, bool grew = false) {
    return EncodeOutcome{status, grew, packed()};
  };

  // The lazy step: the byte before the current position waits (`waiting`)
  // with the match found there, until the search here shows whether a
  // longer match starts one byte later.
  bool waiting = false;
  int waiting_length = 0;
  int waiting_distance = 0;
  uint64_t checked_at = 0;
  for (;;) {
    if (!mf.Fill()) return stop(archive::Status::kReadError);
    if (mf.Ahead() == 0) break;
    int distance = 0;
    int length;
    if (waiting && waiting_length >= settings.limits.nice_length) {
      mf.Insert();
      length = 0;
    } else {
      length = mf.InsertAndFind(waiting ? waiting_length : 0, &distance);
      if (length == kMinMatch && distance > settings.far_short_match) length = 0;
    }
    if (waiting && waiting_length >= kMinMatch && length == 0) {
      // The match of the byte before stands; it covers this position too.
      planner.AddMatch(waiting_length, waiting_distance);
      mf.Advance();
      for (int k = 2; k < waiting_length; ++k) {
        if (!mf.Fill()) return stop(archive::Status::kReadError);
        mf.Insert();
        mf.Advance();
      }
      waiting = false;
    } else {
      if (waiting) planner.AddLiteral(mf.ByteAt(mf.position() - 1));
      waiting = true;
      waiting_length = length;
      waiting_distance = distance;
      mf.Advance();
    }
    if (packed() != checked_at) {  // a block went out
      checked_at = packed();
      if (out->failed()) return stop(archive::Status::kWriteError);
      if (checked_at > give_up_above) return stop(archive::Status::kOk, true);
    }
  }
  if (waiting) planner.AddLiteral(mf.ByteAt(mf.position() - 1));
  planner.Finish();
  state->bits.AlignToByte();
  if (out->failed()) return stop(archive::Status::kWriteError);
  return stop(archive::Status::kOk, packed() > give_up_above);
}

}  // namespace lzh
