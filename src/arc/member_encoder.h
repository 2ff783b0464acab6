// One file as an ARC member, in the method that makes it smallest. The
// file is read twice, a buffer at a time: the first pass runs every method
// at once, writing nothing but counting what each would write; the second
// writes the winner. The header, which holds the packed length, can so be
// written before the data, and no file is ever held in memory.
#pragma once

#include <cstdint>
#include <memory>

#include "archive/byte_output.h"
#include "archive/input_source.h"
#include "arc/arc_format.h"
#include "arc/lzw_encoder.h"
#include "arc/squeeze.h"

namespace arc {

struct MemberPlan {
  uint8_t method = kStored;
  uint64_t original_size = 0;
  uint64_t packed_size = 0;
  uint16_t crc = 0;
  // What each method would write, for the tests and the benchmark.
  uint64_t size_of[10] = {};
};

enum class EncodeResult {
  kOk,
  kReadFailed,   // the source could not be read
  kChanged,      // the second pass read other bytes than the first
  kWriteFailed,  // the output refused the bytes
};

class MemberEncoder {
 public:
  // `squash` lets method 9 compete; without it the choice is among 2, 3,
  // 4 and 8.
  explicit MemberEncoder(bool squash = true);
  ~MemberEncoder();
  MemberEncoder(const MemberEncoder&) = delete;
  MemberEncoder& operator=(const MemberEncoder&) = delete;

  // The first pass: reads `source` to its end and picks the method.
  EncodeResult Plan(archive::InputSource* source, MemberPlan* plan);
  // The second pass: rewinds `source` and writes the planned method's data
  // to `out`; kChanged when the file is no longer what Plan read.
  EncodeResult Write(archive::InputSource* source, const MemberPlan& plan, archive::ByteOutput* out);

 private:
  static constexpr size_t kReadSize = 64 * 1024;
  struct Trial;

  bool squash_;
  std::unique_ptr<uint8_t[]> buffer_;
  std::unique_ptr<LzwEncoder<kCrunchBits>> crunch_;
  std::unique_ptr<LzwEncoder<kSquashBits>> squash_lzw_;
  SqueezeCode squeeze_code_;
  uint64_t counts_[256] = {};
};

}  // namespace arc
