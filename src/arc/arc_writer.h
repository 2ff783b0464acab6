// Writing an ARC (or ARC-method PAK) archive: per member its header, then
// its data in the smallest method, and the end mark after the last one.
#pragma once

#include <cstdint>
#include <string>

#include "arc/arc_format.h"
#include "arc/member_encoder.h"
#include "archive/byte_output.h"
#include "archive/dos_time.h"
#include "archive/input_source.h"
#include "archive/rewritable_output.h"
#include "archive/status.h"

namespace arc {

struct MemberHeader {
  std::string name;  // 8.3, at most 12 characters
  uint8_t method = kStored;
  uint32_t packed_size = 0;
  archive::DosStamp stamp;
  uint16_t crc = 0;
  uint32_t original_size = 0;
};

// The 29 bytes of a member's header.
void EncodeHeader(const MemberHeader& header, uint8_t out[kHeaderSize]);

// Members are written in one pass where the squashed data wins: it goes
// out behind a header left blank, which is filled in at the end; when
// another method wins, the squashed data is taken back first.
class ArcWriter {
 public:
  ArcWriter(archive::RewritableOutput* out, MethodSet methods = MethodSet::kPak)
      : out_(out), encoder_(methods) {}

  // Adds one member read from `source`, a file listed `expected_size`
  // bytes long; *plan tells what was written. kOk; kReadError; kChanged
  // when the file changed between the passes; kTooLarge at 4 GB or more,
  // which the header's fields cannot hold; kWriteError.
  archive::Status Add(archive::InputSource* source, uint64_t expected_size, const std::string& name,
                      archive::DosStamp stamp, MemberPlan* plan);
  // Writes the end mark.
  void Finish();

 private:
  archive::RewritableOutput* out_;
  MemberEncoder encoder_;
};

}  // namespace arc
