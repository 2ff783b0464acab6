// Driving a decompression library (zlib, libbz2, liblzma) over one member.
//
// A library may take in its last input bytes while its output buffer is
// full, and then still hold output for later calls. So the pump never takes
// the end of the input as the end of the member: it keeps calling the
// library, with no input and told to finish, until the library reports the
// end of its stream or a call gives no output and takes no input. Only then
// is the member short of data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/member_input.h"
#include "archive/member_output.h"
#include "archive/status.h"

namespace zip {

// The buffers of one call, as the libraries' stream structures hold them.
struct PumpBuffers {
  const uint8_t* next_in = nullptr;
  size_t avail_in = 0;
  uint8_t* next_out = nullptr;
  size_t avail_out = 0;
  // No more input will come: the library should deliver all it holds.
  bool input_ended = false;
};

enum class StepResult { kGoOn, kEnd, kCorrupt, kOutOfMemory };

class LibraryDecoder {
 public:
  virtual ~LibraryDecoder() = default;
  // One call into the library: takes from next_in, writes to next_out and
  // moves both on.
  virtual StepResult Step(PumpBuffers* buffers) = 0;
};

// Feeds `preamble` (bytes the decoder needs before the member's own data,
// may be empty) and then the member's data to `decoder`, and hands its
// output to `out` in chunks of 64 KB at most.
archive::Status PumpLibrary(archive::MemberInput& in, archive::MemberOutput& out,
                            LibraryDecoder& decoder, const uint8_t* preamble = nullptr,
                            size_t preamble_size = 0);

}  // namespace zip
