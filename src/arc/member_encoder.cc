#include "arc/member_encoder.h"

#include <optional>

#include "arc/chunk_worker.h"
#include "arc/run_length.h"
#include "archive/crc16.h"

namespace arc {

namespace {

// Packed bytes of the first pass: counted for squeezing, and crunched.
struct TrialPacked {
  uint64_t* counts;
  LzwEncoder<kCrunchBits>* crunch;
  const bool* crunch_live;
  void Put(const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) ++counts[data[i]];
    if (*crunch_live) crunch->Put(data, n);
  }
};

// Packed bytes written as they are.
struct PackedOut {
  archive::ByteOutput* out;
  void Put(const uint8_t* data, size_t n) { out->Put(data, n); }
};

}  // namespace

void KeptOutput::Reset() {
  RestartCountAt(0);
  bytes_.clear();
  whole_ = true;
}

bool KeptOutput::Deliver(const uint8_t* data, size_t n) {
  if (!whole_) return true;
  if (bytes_.size() + n > limit_) {
    // Too long to keep: only counted from here; the writing pass makes it
    // again if it wins.
    whole_ = false;
    std::vector<uint8_t>().swap(bytes_);
    return true;
  }
  bytes_.insert(bytes_.end(), data, data + n);
  return true;
}

void KeptOutput::WriteTo(archive::ByteOutput* out) { out->Put(bytes_.data(), bytes_.size()); }

MemberEncoder::MemberEncoder(bool squash, size_t keep_crunched)
    : squash_(squash),
      buffers_{std::make_unique<uint8_t[]>(kReadSize), std::make_unique<uint8_t[]>(kReadSize)},
      crunch_(new LzwEncoder<kCrunchBits>),
      squash_lzw_(new LzwEncoder<kSquashBits>),
      kept_crunch_(keep_crunched) {}

MemberEncoder::~MemberEncoder() = default;

archive::Status MemberEncoder::Plan(archive::InputSource* source, uint64_t expected_size,
                                    archive::ByteOutput* squash_out, MemberPlan* plan) {
  *plan = MemberPlan();
  std::fill(std::begin(counts_), std::end(counts_), 0);
  kept_crunch_.Reset();
  kept_crunch_.Put(static_cast<uint8_t>(kCrunchBits));
  archive::CountingOutput squash_count;
  if (squash_out == nullptr) squash_out = &squash_count;
  uint64_t squash_start = squash_out->count();
  crunch_->Start(&kept_crunch_);
  squash_lzw_->Start(squash_out);
  bool crunch_live = true, squash_live = squash_;
  TrialPacked packed{counts_, crunch_.get(), &crunch_live};
  RunLengthEncoder<TrialPacked> run_length(&packed);
  // A method already past the file's length can never beat storing it:
  // it stops there, which makes incompressible files cheap.
  auto squash = [&](const uint8_t* data, size_t n) {
    if (!squash_live) return;
    squash_lzw_->Put(data, n);
    if (squash_out->count() - squash_start > expected_size) squash_live = false;
  };
  std::optional<ChunkWorker> worker;
  if (squash_live && expected_size >= kSecondThreadFrom) worker.emplace(squash);
  archive::Crc16 crc;
  uint64_t original = 0;
  for (int turn = 0;; turn ^= 1) {
    uint8_t* buffer = buffers_[turn].get();
    long got = source->Read(buffer, kReadSize);
    if (got < 0) return archive::Status::kReadError;
    if (got == 0) break;
    size_t n = static_cast<size_t>(got);
    original += n;
    if (worker) {
      worker->Hand(buffer, n);
    } else {
      squash(buffer, n);
    }
    crc.Update(buffer, n);
    run_length.Put(buffer, n);
    if (crunch_live && kept_crunch_.count() > expected_size) crunch_live = false;
  }
  if (worker) worker->Wait();
  run_length.Finish();
  if (crunch_live) crunch_->Finish();
  // Whether it was all kept is known once the last bytes are handed over.
  kept_crunch_.Flush();
  if (squash_live) squash_lzw_->Finish();

  uint64_t packed_size = 0;
  for (uint64_t c : counts_) packed_size += c;
  squeeze_code_.Build(counts_);
  plan->original_size = original;
  plan->crc = crc.value();
  plan->size_of[kStored] = original;
  plan->size_of[kPacked] = packed_size;
  plan->size_of[kSqueezed] = squeeze_code_.EncodedSize(counts_);
  plan->size_of[kCrunched] = crunch_live ? kept_crunch_.count() : UINT64_MAX;
  plan->size_of[kSquashed] = squash_live ? squash_out->count() - squash_start : UINT64_MAX;
  // The simpler method wins a tie.
  plan->method = kStored;
  for (uint8_t m : {kPacked, kSqueezed, kCrunched, kSquashed}) {
    if (plan->size_of[m] < plan->size_of[plan->method]) plan->method = m;
  }
  plan->packed_size = plan->size_of[plan->method];
  return archive::Status::kOk;
}

archive::Status MemberEncoder::Write(archive::InputSource* source, const MemberPlan& plan,
                                     archive::ByteOutput* out) {
  uint64_t start = out->count();
  if (plan.method == kCrunched && kept_crunch_.whole()) {
    kept_crunch_.WriteTo(out);
    if (out->failed()) return archive::Status::kWriteError;
    return out->count() - start == plan.packed_size ? archive::Status::kOk
                                                    : archive::Status::kChanged;
  }
  if (!source->Rewind()) return archive::Status::kReadError;
  PackedOut packed_out{out};
  RunLengthEncoder<PackedOut> packed(&packed_out);
  SqueezeEncoder squeezer(&squeeze_code_, out);
  RunLengthEncoder<SqueezeEncoder> squeezed(&squeezer);
  RunLengthEncoder<LzwEncoder<kCrunchBits>> crunched(crunch_.get());
  switch (plan.method) {
    case kSqueezed:
      squeeze_code_.WriteTree(out);
      break;
    case kCrunched:
      out->Put(static_cast<uint8_t>(kCrunchBits));
      crunch_->Start(out);
      break;
    case kSquashed:
      squash_lzw_->Start(out);
      break;
    default:
      break;
  }
  archive::Crc16 crc;
  uint64_t original = 0;
  for (;;) {
    long got = source->Read(buffers_[0].get(), kReadSize);
    if (got < 0) return archive::Status::kReadError;
    if (got == 0) break;
    size_t n = static_cast<size_t>(got);
    original += n;
    // More bytes than the plan would not fit the header already written.
    if (original > plan.original_size) return archive::Status::kChanged;
    crc.Update(buffers_[0].get(), n);
    switch (plan.method) {
      case kStored:
        out->Put(buffers_[0].get(), n);
        break;
      case kPacked:
        packed.Put(buffers_[0].get(), n);
        break;
      case kSqueezed:
        squeezed.Put(buffers_[0].get(), n);
        break;
      case kCrunched:
        crunched.Put(buffers_[0].get(), n);
        break;
      case kSquashed:
        squash_lzw_->Put(buffers_[0].get(), n);
        break;
      default:
        break;
    }
    if (out->failed()) return archive::Status::kWriteError;
  }
  switch (plan.method) {
    case kPacked:
      packed.Finish();
      break;
    case kSqueezed:
      squeezed.Finish();
      squeezer.Finish();
      break;
    case kCrunched:
      crunched.Finish();
      crunch_->Finish();
      break;
    case kSquashed:
      squash_lzw_->Finish();
      break;
    default:
      break;
  }
  if (out->failed()) return archive::Status::kWriteError;
  if (original != plan.original_size || crc.value() != plan.crc ||
      out->count() - start != plan.packed_size) {
    return archive::Status::kChanged;
  }
  return archive::Status::kOk;
}

}  // namespace arc
