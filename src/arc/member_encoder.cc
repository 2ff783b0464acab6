#include "arc/member_encoder.h"

#include <iterator>
#include <optional>

#include "arc/run_length.h"
#include "archive/chunk_worker.h"
#include "archive/crc16.h"

namespace arc {

namespace {

constexpr uint8_t kTokenMark = 0xFF;

// Packed bytes of the first pass: counted for squeezing, crunched, and
// crushed.
struct TrialPacked {
  uint64_t* counts;
  LzwEncoder<kCrunchBits>* crunch;
  const bool* crunch_live;
  CrushEncoder* crush;
  const bool* crush_live;
  void Put(const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) ++counts[data[i]];
    if (*crunch_live) crunch->Put(data, n);
    if (*crush_live) crush->Put(data, n);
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
  // True, so that giving up the copy is not taken for a failed output.
  if (!whole_) return true;
  if (bytes_.size() + n > limit_) {
    // Too long to keep: only counted from here; the writing pass makes it
    // again if it wins.
    whole_ = false;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(bytes_);
    return true;
  }
  bytes_.insert(bytes_.end(), data, data + n);
  return true;
}

void KeptOutput::WriteTo(archive::ByteOutput* out) { out->Put(bytes_.data(), bytes_.size()); }

void KeptTokens::Reset() {
  bytes_.clear();
  whole_ = true;
}

void KeptTokens::Take(const Lz77Token* tokens, size_t n) {
  next_->Take(tokens, n);
  if (!whole_) return;
  // A token takes at most 4 bytes.
  if (bytes_.size() + 4 * n > limit_) {
    whole_ = false;
    std::vector<uint8_t>().swap(bytes_);
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const Lz77Token& t = tokens[i];
    if (t.length == 0) {
      bytes_.push_back(static_cast<uint8_t>(t.value));
      if (t.value == kTokenMark) bytes_.push_back(0);
    } else {
      uint8_t match[] = {kTokenMark, static_cast<uint8_t>(t.length - 2),
                         static_cast<uint8_t>(t.value), static_cast<uint8_t>(t.value >> 8)};
      bytes_.insert(bytes_.end(), match, match + 4);
    }
  }
}

void KeptTokens::WriteTo(Lz77Sink* out) const {
  Lz77Token batch[4096];
  size_t used = 0;
  for (size_t at = 0; at < bytes_.size();) {
    if (used == std::size(batch)) {
      out->Take(batch, used);
      used = 0;
    }
    uint8_t b = bytes_[at++];
    if (b != kTokenMark) {
      batch[used++] = {0, b};
    } else if (bytes_[at] == 0) {
      batch[used++] = {0, kTokenMark};
      ++at;
    } else {
      batch[used++] = {static_cast<uint16_t>(bytes_[at] + 2),
                       static_cast<uint16_t>(bytes_[at + 1] | bytes_[at + 2] << 8)};
      at += 3;
    }
  }
  out->Take(batch, used);
}

MemberEncoder::MemberEncoder(MethodSet methods)
    : MemberEncoder(methods, methods == MethodSet::kPak ? kPakKeepCrunched : kKeepCrunched,
                    methods == MethodSet::kPak ? kKeepTokens : 0) {}

MemberEncoder::MemberEncoder(MethodSet methods, size_t keep_crunched, size_t keep_tokens)
    : pak_(methods == MethodSet::kPak),
      buffers_{std::make_unique<uint8_t[]>(kReadSize), std::make_unique<uint8_t[]>(kReadSize)},
      crunch_(new LzwEncoder<kCrunchBits>),
      squash_lzw_(new LzwEncoder<kSquashBits>),
      crush_(new CrushEncoder),
      parser_(new Lz77Parser),
      kept_tokens_(keep_tokens, &distill_counts_),
      kept_crunch_(keep_crunched) {}

MemberEncoder::~MemberEncoder() = default;

archive::Status MemberEncoder::Plan(archive::InputSource* source, uint64_t expected_size,
                                    archive::ByteOutput* squash_out, MemberPlan* plan) {
  *plan = MemberPlan();
  std::fill(std::begin(counts_), std::end(counts_), 0);
  kept_crunch_.Reset();
  kept_crunch_.Put(static_cast<uint8_t>(kCrunchBits));
  archive::CountingOutput squash_count, crush_count;
  if (squash_out == nullptr) squash_out = &squash_count;
  uint64_t squash_start = squash_out->count();
  // For PAK, a file under 256 KB is neither crunched nor squashed:
  // crushed data, which runs on the same packed bytes, is then as small or
  // within a few bytes (measured on 3,000 C headers: no byte more in all;
  // TEST.PCX 20 bytes more), and the two took a quarter of the time.
  bool lzw_for_pak = pak_ && expected_size >= kSecondThreadFrom;
  bool crunch_live = !pak_ || lzw_for_pak, squash_live = lzw_for_pak, crush_live = pak_;
  // A method that does not run leaves its tables as they are.
  if (crunch_live) crunch_->Start(&kept_crunch_);
  if (squash_live) squash_lzw_->Start(squash_out);
  if (crush_live) crush_->Start(&crush_count);
  distill_counts_.Reset();
  kept_tokens_.Reset();
  if (pak_) parser_->Start(&kept_tokens_, expected_size);
  TrialPacked packed{counts_, crunch_.get(), &crunch_live, crush_.get(), &crush_live};
  RunLengthEncoder<TrialPacked> run_length(&packed);
  // After chunk k, what the distilled data come to so far, in slot k % 3:
  // the LZW methods are measured at chunk k against slot (k - 1) % 3. The
  // distiller (on its thread) is then at most one chunk ahead of any of
  // them, so it writes another slot, and the choice never depends on
  // which thread ran first.
  struct Estimate {
    uint64_t produced = 0;  // the bytes the counted tokens cover
    uint64_t bits = 0;
  } estimate[3];
  uint64_t distill_chunk = 0;
  auto distill = [&](const uint8_t* data, size_t n) {
    if (!pak_) return;
    parser_->Put(data, n);
    estimate[distill_chunk++ % 3] = {distill_counts_.produced(), distill_counts_.EstimatedBits()};
  };
  // An LZW method far behind the distilled data so far (`out` bytes for
  // the `in` bytes before this chunk) is given up: it would not win, and
  // the LZW methods cost more time than the rest of the first pass.
  auto behind = [&](uint64_t chunk, uint64_t out, uint64_t in) {
    if (!pak_ || chunk == 0) return false;
    const Estimate& e = estimate[(chunk - 1) % 3];
    if (e.produced < kBehindFrom || in == 0) return false;
    // out / in > 1.15 * (e.bits / 8) / e.produced
    return static_cast<double>(out) * 8 * static_cast<double>(e.produced) >
           1.15 * static_cast<double>(e.bits) * static_cast<double>(in);
  };
  // A method already past the file's length can never beat storing it:
  // it stops there, which makes incompressible files cheap. The squasher
  // counts its own chunks and input: it may run on a thread of its own,
  // handed each chunk after the distiller.
  uint64_t squash_chunk = 0, squash_in = 0;
  auto squash = [&](const uint8_t* data, size_t n) {
    if (squash_live && behind(squash_chunk, squash_out->count() - squash_start, squash_in))
      squash_live = false;
    ++squash_chunk;
    squash_in += n;
    if (!squash_live) return;
    squash_lzw_->Put(data, n);
    if (squash_out->count() - squash_start > expected_size) squash_live = false;
  };
  // Large files are squashed and distilled on threads of their own.
  std::optional<archive::ChunkWorker> squasher, distiller;
  if (pak_ && expected_size >= kSecondThreadFrom) {
    squasher.emplace(squash);
    distiller.emplace(distill);
  }
  archive::Crc16 crc;
  uint64_t original = 0;
  for (uint64_t chunk = 0;; ++chunk) {
    uint8_t* buffer = buffers_[chunk % 2].get();
    long got = source->Read(buffer, kReadSize);
    if (got < 0) return archive::Status::kReadError;
    if (got == 0) break;
    size_t n = static_cast<size_t>(got);
    if (squasher) {
      distiller->Hand(buffer, n);
      squasher->Hand(buffer, n);
    } else {
      distill(buffer, n);
      squash(buffer, n);
    }
    if (crunch_live && behind(chunk, kept_crunch_.count(), original)) crunch_live = false;
    if (crush_live && behind(chunk, crush_count.count(), original)) crush_live = false;
    original += n;
    crc.Update(buffer, n);
    run_length.Put(buffer, n);
    if (crunch_live && kept_crunch_.count() > expected_size) crunch_live = false;
    if (crush_live && (crush_count.count() > expected_size || crush_->failed())) crush_live = false;
  }
  if (squasher) {
    squasher->Wait();
    distiller->Wait();
  }
  run_length.Finish();
  if (crunch_live) crunch_->Finish();
  if (crush_live) crush_->Finish();
  if (crush_->failed()) crush_live = false;
  // Whether it was all kept is known once the last bytes are handed over.
  kept_crunch_.Flush();
  crush_count.Flush();
  if (squash_live) squash_lzw_->Finish();
  split_.Clear();
  if (pak_) {
    parser_->Finish();
    distill_code_.Build(distill_counts_);
    // With the tokens at hand, matches of rare lengths are cut where that
    // makes the member smaller.
    if (kept_tokens_.whole() && split_.Choose(distill_counts_)) {
      DistillCounts cut;
      cut.Reset();
      split_.set_next(&cut);
      kept_tokens_.WriteTo(&split_);
      DistillCode cut_code;
      cut_code.Build(cut);
      if (cut_code.EncodedSize(cut) < distill_code_.EncodedSize(distill_counts_)) {
        distill_counts_ = cut;
        distill_code_ = cut_code;
      } else {
        split_.Clear();
      }
    }
  }

  uint64_t packed_size = 0;
  for (uint64_t c : counts_) packed_size += c;
  squeeze_code_.Build(counts_);
  plan->original_size = original;
  plan->crc = crc.value();
  std::fill(std::begin(plan->size_of), std::end(plan->size_of), UINT64_MAX);
  plan->size_of[kStored] = original;
  plan->size_of[kPacked] = packed_size;
  plan->size_of[kSqueezed] = squeeze_code_.EncodedSize(counts_);
  plan->size_of[kCrunched] = crunch_live ? kept_crunch_.count() : UINT64_MAX;
  plan->size_of[kSquashed] = squash_live ? squash_out->count() - squash_start : UINT64_MAX;
  plan->size_of[kCrushed] = crush_live ? crush_count.count() : UINT64_MAX;
  if (pak_) plan->size_of[kDistilled] = distill_code_.EncodedSize(distill_counts_);
  // The simpler method wins a tie.
  plan->method = kStored;
  for (uint8_t m : {kPacked, kSqueezed, kCrunched, kSquashed, kCrushed, kDistilled}) {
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
  if (plan.method == kDistilled && kept_tokens_.whole()) {
    DistillWriter distilled(&distill_code_, out);
    if (split_.any()) {
      split_.set_next(&distilled);
      kept_tokens_.WriteTo(&split_);
    } else {
      kept_tokens_.WriteTo(&distilled);
    }
    distilled.Finish();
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
  RunLengthEncoder<CrushEncoder> crushed(crush_.get());
  std::optional<DistillWriter> distilled;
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
    case kCrushed:
      crush_->Start(out);
      break;
    case kDistilled:
      distilled.emplace(&distill_code_, out);
      parser_->Start(&*distilled, plan.original_size);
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
      case kCrushed:
        crushed.Put(buffers_[0].get(), n);
        break;
      case kDistilled:
        parser_->Put(buffers_[0].get(), n);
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
    case kCrushed:
      crushed.Finish();
      crush_->Finish();
      break;
    case kDistilled:
      parser_->Finish();
      distilled->Finish();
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
