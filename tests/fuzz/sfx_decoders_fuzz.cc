// The self-extractor's decoders (Shrunk, Reduced, Imploded, Deflated), built
// for the host, on any data and any declared length. Besides not crashing
// and handing on no more than the member declares, a member that both the
// stub and the door's own decoders (zlib for Deflated) decode in full must
// come out the same from both.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "archive/archive_file.h"
#include "archive/member_input.h"
#include "archive/member_output.h"
#include "archive/sink.h"
#include "decoder_input.h"
#include "sfx/stub/stream.h"
#include "stub_host_dos.h"
#include "support/sinks.h"
#include "zip/methods.h"
#include "zip/zip_format.h"

namespace {

using quarlo_test::StringSink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarlo_fuzz::DecoderInput in;
  if (!quarlo_fuzz::ReadDecoderInput(data, size, &in)) return 0;
  if (in.method == 9) return 0;  // Deflate64 is no method of the stub

  static bool crc_table_made = false;
  if (!crc_table_made) {
    sfx::MakeCrcTable();
    crc_table_made = true;
  }
  sfx_host::input = in.data;
  sfx_host::input_size = in.size;
  sfx_host::input_at = 0;
  sfx_host::output.clear();
  sfx::Result result =
      sfx_host::Decode(in.method, in.flags, in.declared, static_cast<uint32_t>(in.size));
  if (sfx_host::output.size() > in.declared) std::abort();
  const bool stub_whole = result == sfx::kOk && sfx::Total() == in.declared;

  archive::MemoryArchiveFile file(in.data, in.size);
  auto input = std::make_unique<archive::MemberInput>(file, 0, in.size);
  StringSink ours;
  archive::MemberOutput output(ours, in.declared);
  zip::MethodParams params{in.method, in.flags};
  archive::Status status = zip::FindMethod(in.method)->decode(*input, params, output);
  const bool ours_whole = status == archive::Status::kOk && output.total() == in.declared;
  if (stub_whole && ours_whole && sfx_host::output != ours.bytes) std::abort();
  return 0;
}
