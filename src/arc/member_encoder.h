// One file as an ARC member, in the method that makes it smallest. The
// first pass reads the file a buffer at a time and runs every method at
// once: the squashed data goes straight to the archive; the crunched data
// is kept in memory while it is short (4 MB), and so are the distilled
// data's tokens (up to 2 MB of them), whose code can only be built once
// they are all counted; the others are only counted. Only when another
// method wins, or what it kept grew too long, is the file read a second
// time to write it. No file is ever held in memory whole.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "arc/arc_format.h"
#include "arc/crush.h"
#include "arc/distill.h"
#include "arc/lz77_parser.h"
#include "arc/lzw_encoder.h"
#include "arc/squeeze.h"
#include "archive/byte_output.h"
#include "archive/input_source.h"
#include "archive/status.h"

namespace arc {

// Which methods compete: those every ARC reader takes (2, 3, 4 and 8), or
// all that PAK writes, its own 10 and 11 and the 9 of other ARC programs.
enum class MethodSet { kEveryArcReader, kPak };

struct MemberPlan {
  uint8_t method = kStored;
  uint64_t original_size = 0;
  uint64_t packed_size = 0;
  uint16_t crc = 0;
  // What each method would write, for the tests and the benchmark.
  uint64_t size_of[kMethodSlots] = {};
};

// Bytes kept in memory up to a limit; past it only counted.
class KeptOutput : public archive::ByteOutput {
 public:
  explicit KeptOutput(size_t limit) : limit_(limit) {}
  void Reset();
  // True while every byte put and flushed is still held.
  bool whole() const { return whole_; }
  // Puts what is held, flushed, into `out`.
  void WriteTo(archive::ByteOutput* out);

 protected:
  bool Deliver(const uint8_t* data, size_t n) override;

 private:
  size_t limit_;
  std::vector<uint8_t> bytes_;
  bool whole_ = true;
};

// Distilled tokens kept from the first pass while they fit a limit (in
// bytes), each batch handed on to `next` as well. They are kept short: a
// literal is its byte (0xFF doubled), a match 0xFF, its length less 2 and
// its distance in two bytes.
class KeptTokens : public Lz77Sink {
 public:
  KeptTokens(size_t limit, Lz77Sink* next) : limit_(limit), next_(next) {}
  void Reset();
  void Take(const Lz77Token* tokens, size_t n) override;
  bool whole() const { return whole_; }
  void WriteTo(Lz77Sink* out) const;

 private:
  size_t limit_;
  Lz77Sink* next_;
  std::vector<uint8_t> bytes_;
  bool whole_ = true;
};

class MemberEncoder {
 public:
  // What the first pass keeps, by default: for every ARC reader, crunched
  // data up to 4 MB; for PAK, where the distilled data win most often,
  // their tokens up to 8 MB and crunched data up to 1 MB. Peak memory stays
  // under 16 MB either way.
  static constexpr size_t kKeepCrunched = 4 * 1024 * 1024;
  static constexpr size_t kPakKeepCrunched = 1024 * 1024;
  static constexpr size_t kKeepTokens = 8 * 1024 * 1024;

  explicit MemberEncoder(MethodSet methods = MethodSet::kPak);
  // Crunched data up to `keep_crunched` bytes and distilled tokens up to
  // `keep_tokens` are kept from the first pass (0: always written by a
  // second pass).
  MemberEncoder(MethodSet methods, size_t keep_crunched, size_t keep_tokens);
  ~MemberEncoder();
  MemberEncoder(const MemberEncoder&) = delete;
  MemberEncoder& operator=(const MemberEncoder&) = delete;

  // The first pass: reads `source` to its end and picks the method. The
  // squashed data goes to `squash_out` (counted only when it is null);
  // a method whose data grows past `expected_size` (the file's length as
  // listed) stops there, as it cannot beat storing. kOk, or kReadError.
  archive::Status Plan(archive::InputSource* source, uint64_t expected_size,
                       archive::ByteOutput* squash_out, MemberPlan* plan);
  // Writes the planned method's data to `out`: crunched data kept by Plan
  // as it is, else a second pass over `source`. kChanged when the file is
  // no longer what Plan read; kReadError or kWriteError when the source or
  // `out` fails.
  archive::Status Write(archive::InputSource* source, const MemberPlan& plan,
                        archive::ByteOutput* out);

 private:
  static constexpr size_t kReadSize = 64 * 1024;
  // Files from this length on are squashed and distilled on threads of
  // their own during the first pass; for shorter ones starting them costs
  // more than it saves.
  static constexpr uint64_t kSecondThreadFrom = 256 * 1024;
  // The LZW methods are measured against the distilled data only once
  // this much is distilled: before, the estimate says little.
  static constexpr uint64_t kBehindFrom = 256 * 1024;
  struct Trial;

  bool pak_;
  // Two, used in turn: one is read into while the other is squashed.
  std::unique_ptr<uint8_t[]> buffers_[2];
  std::unique_ptr<LzwEncoder<kCrunchBits>> crunch_;
  std::unique_ptr<LzwEncoder<kSquashBits>> squash_lzw_;
  std::unique_ptr<CrushEncoder> crush_;
  std::unique_ptr<Lz77Parser> parser_;
  DistillCounts distill_counts_;
  DistillCode distill_code_;
  LengthSplit split_;  // the cuts the kept tokens are written with
  KeptTokens kept_tokens_;
  SqueezeCode squeeze_code_;
  uint64_t counts_[256] = {};
  KeptOutput kept_crunch_;
};

}  // namespace arc
