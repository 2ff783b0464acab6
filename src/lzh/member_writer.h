// One member into the archive: its header, then its data packed with
// -lh5-, or stored (-lh0-) when packing does not make it smaller. The file
// streams through once; only a member that did not shrink is read again,
// and its packed attempt is cut off the archive.
#pragma once

#include <cstdint>
#include <string_view>

#include "lzh/byte_source.h"
#include "lzh/kit_stand_in.h"
#include "lzh/lh5_encoder.h"

namespace lzh {

// The archive being written, which a member writer goes back into: to
// fill in a header once the sizes are known, and to take back a packed
// attempt that lost to storing.
class RewritableOutput : public stand_in::ByteOutput {
 public:
  // Writes over bytes already put, at `offset` (the range below count()).
  virtual bool Patch(uint64_t offset, const uint8_t* data, size_t n) = 0;
  // Drops everything put from `size` on; count() is then `size`.
  virtual bool CutBack(uint64_t size) = 0;
};

// A member's file, which can be read again from its start.
class MemberSource : public ByteSource {
 public:
  virtual bool Rewind() = 0;
};

struct MemberInfo {
  std::string_view name;     // as the archive holds it, 1 to 255 bytes
  uint64_t expected_size;    // from the listing; the bytes read decide
  uint16_t dos_date;
  uint16_t dos_time;
};

enum class MemberResult { kAdded, kReadFailed, kWriteFailed, kTooLarge };

struct MemberOutcome {
  MemberResult result = MemberResult::kAdded;
  bool stored = false;
  uint64_t original_size = 0;
  uint64_t packed_size = 0;  // the data, without its header
};

MemberOutcome WriteMember(MemberSource* source, const MemberInfo& info, RewritableOutput* out,
                          const EncoderSettings& settings = {});

// The zero byte after the last member.
void WriteArchiveEnd(stand_in::ByteOutput* out);

}  // namespace lzh
