// The compression methods we decode, one function each, and the table that
// names them. Each decoder reads the member's compressed bytes from a
// MemberInput and writes to a MemberOutput, which keeps it to the declared
// length; none allocates from a size the archive declares.
#pragma once

#include <cstdint>

#include "archive/member_input.h"
#include "archive/member_output.h"
#include "archive/status.h"

namespace zip {

struct MethodParams {
  uint16_t method = 0;
  uint16_t flags = 0;  // the member's general-purpose flags
};

using DecodeFunction = archive::Status (*)(archive::MemberInput& in, const MethodParams& params,
                                           archive::MemberOutput& out);

archive::Status CopyStored(archive::MemberInput& in, const MethodParams& params,
                           archive::MemberOutput& out);  // 0
archive::Status Unshrink(archive::MemberInput& in, const MethodParams& params,
                         archive::MemberOutput& out);  // 1
archive::Status Unreduce(archive::MemberInput& in, const MethodParams& params,
                         archive::MemberOutput& out);  // 2-5
archive::Status Explode(archive::MemberInput& in, const MethodParams& params,
                        archive::MemberOutput& out);  // 6
archive::Status Inflate(archive::MemberInput& in, const MethodParams& params,
                        archive::MemberOutput& out);  // 8
archive::Status Inflate64(archive::MemberInput& in, const MethodParams& params,
                          archive::MemberOutput& out);  // 9
archive::Status Bunzip2(archive::MemberInput& in, const MethodParams& params,
                        archive::MemberOutput& out);  // 12
archive::Status Unlzma(archive::MemberInput& in, const MethodParams& params,
                       archive::MemberOutput& out);  // 14

struct MethodInfo {
  uint16_t method;
  const char* name;       // the historic name a listing shows, at most 8 characters
  const char* verb;       // what extracting it is called ("Exploding")
  DecodeFunction decode;  // null when we do not decode it
};

// The entry for `method`, or null for a number the table does not know.
const MethodInfo* FindMethod(uint16_t method);

}  // namespace zip
