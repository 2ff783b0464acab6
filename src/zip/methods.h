// The compression methods we decode, one function each, and the table that
// names them. Each decoder reads the member's compressed bytes from a
// MemberInput and writes to a MemberOutput, which keeps it to the declared
// length; none allocates from a size the archive declares.
#pragma once

#include <cstdint>

#include "zip/member_input.h"
#include "zip/member_output.h"
#include "zip/status.h"

namespace zip {

struct MethodParams {
  uint16_t method = 0;
  uint16_t flags = 0;  // the member's general-purpose flags
};

using DecodeFunction = Status (*)(MemberInput& in, const MethodParams& params, MemberOutput& out);

Status CopyStored(MemberInput& in, const MethodParams& params, MemberOutput& out);  // 0
Status Unshrink(MemberInput& in, const MethodParams& params, MemberOutput& out);    // 1
Status Unreduce(MemberInput& in, const MethodParams& params, MemberOutput& out);    // 2-5
Status Explode(MemberInput& in, const MethodParams& params, MemberOutput& out);     // 6
Status Inflate(MemberInput& in, const MethodParams& params, MemberOutput& out);     // 8
Status Inflate64(MemberInput& in, const MethodParams& params, MemberOutput& out);   // 9
Status Bunzip2(MemberInput& in, const MethodParams& params, MemberOutput& out);     // 12
Status Unlzma(MemberInput& in, const MethodParams& params, MemberOutput& out);      // 14

struct MethodInfo {
  uint16_t method;
  const char* name;       // the historic name a listing shows, at most 8 characters
  const char* verb;       // what extracting it is called ("Exploding")
  DecodeFunction decode;  // null when we do not decode it
};

// The entry for `method`, or null for a number the table does not know.
const MethodInfo* FindMethod(uint16_t method);

}  // namespace zip
