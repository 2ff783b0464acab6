// One member into the archive: its header, then its data packed with
// -lh5-, or stored (-lh0-) when packing does not make it smaller. The file
// streams through once; only a member that did not shrink is read again,
// and its packed attempt is cut off the archive.
#pragma once

#include <cstdint>
#include <string_view>

#include "archive/byte_output.h"
#include "archive/input_source.h"
#include "archive/rewritable_output.h"
#include "archive/status.h"
#include "lzh/lh5_encoder.h"

namespace lzh {

struct MemberInfo {
  std::string_view name;   // as the archive holds it, 1 to 255 bytes
  uint64_t expected_size;  // from the listing; the bytes read decide
  uint16_t dos_date;
  uint16_t dos_time;
};

struct MemberOutcome {
  // kOk; kReadError; kTooLarge past what a level-1 header holds;
  // kWriteError.
  archive::Status status = archive::Status::kOk;
  bool stored = false;
  uint64_t original_size = 0;
  uint64_t packed_size = 0;  // the data, without its header
};

MemberOutcome WriteMember(archive::InputSource* source, const MemberInfo& info,
                          archive::RewritableOutput* out, const EncoderSettings& settings = {});

// The zero byte after the last member.
void WriteArchiveEnd(archive::ByteOutput* out);

}  // namespace lzh
