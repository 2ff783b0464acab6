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
#include "sfx/stub/decoders.h"
#include "sfx/stub/stream.h"
#include "sfx/stub/workspace.h"
#include "stub_host_dos.h"
#include "support/sinks.h"
#include "zip/methods.h"
#include "zip/zip_format.h"

namespace {

// As the stub's main lays out each method's output ring.
sfx::Result StubDecode(const quarlo_fuzz::DecoderInput& in) {
  using sfx::work;
  switch (in.method) {
    case zip::kShrunk:
      sfx::StartOutput(1, in.declared, work.shrink.ring, sizeof work.shrink.ring, false);
      return sfx::Unshrink();
    case zip::kImploded:
      sfx::StartOutput(1, in.declared, work.explode.window, sizeof work.explode.window, true);
      return sfx::Explode((in.flags & zip::kFlagImplode8kWindow) != 0,
                          (in.flags & zip::kFlagImplode3Trees) != 0);
    case zip::kDeflated:
      sfx::StartOutput(1, in.declared, work.inflate.window, sizeof work.inflate.window, false);
      return sfx::Inflate();
    default:
      sfx::StartOutput(1, in.declared, work.reduce.window, sizeof work.reduce.window, true);
      return sfx::Unreduce(static_cast<uint8_t>(in.method - zip::kReduced1 + 1));
  }
}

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
  sfx::StartInput(0, static_cast<uint32_t>(in.size));
  sfx::Result result = StubDecode(in);
  if (result == sfx::kOk && sfx::out.total <= sfx::out.declared) sfx::FlushRing();
  if (sfx_host::output.size() > in.declared) std::abort();
  const bool stub_whole = result == sfx::kOk && sfx::out.total == in.declared;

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
