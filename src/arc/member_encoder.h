// One file as an ARC member, in the method that makes it smallest. The
// first pass reads the file a buffer at a time and runs every method at
// once: the squashed data, which wins most often, goes straight to the
// archive; the crunched data is kept in memory while it is short (4 MB);
// the others are only counted. Only when another method wins, or crunched
// data too long to keep, is the file read a second time to write it. No
// file is ever held in memory whole.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "arc/arc_format.h"
#include "arc/lzw_encoder.h"
#include "arc/squeeze.h"
#include "archive/byte_output.h"
#include "archive/input_source.h"
#include "archive/status.h"

namespace arc {

struct MemberPlan {
  uint8_t method = kStored;
  uint64_t original_size = 0;
  uint64_t packed_size = 0;
  uint16_t crc = 0;
  // What each method would write, for the tests and the benchmark.
  uint64_t size_of[10] = {};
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

class MemberEncoder {
 public:
  static constexpr size_t kKeepCrunched = 4 * 1024 * 1024;

  // `squash` lets method 9 compete; without it the choice is among 2, 3,
  // 4 and 8. Crunched data up to `keep_crunched` bytes is kept from the
  // first pass (0: always written by a second pass).
  explicit MemberEncoder(bool squash = true, size_t keep_crunched = kKeepCrunched);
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
  // Files from this length on are squashed on a second thread during the
  // first pass; for shorter ones starting it costs more than it saves.
  static constexpr uint64_t kSecondThreadFrom = 256 * 1024;
  struct Trial;

  bool squash_;
  // Two, used in turn: one is read into while the other is squashed.
  std::unique_ptr<uint8_t[]> buffers_[2];
  std::unique_ptr<LzwEncoder<kCrunchBits>> crunch_;
  std::unique_ptr<LzwEncoder<kSquashBits>> squash_lzw_;
  SqueezeCode squeeze_code_;
  uint64_t counts_[256] = {};
  KeptOutput kept_crunch_;
};

}  // namespace arc
