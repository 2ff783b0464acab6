// Each ZIP decoder of ours (Shrunk, Reduced 1 to 4, Imploded with either
// window and either number of trees, Deflate64) on any data and any
// declared length. A decoder may fail, but it must not crash, must not
// read or write outside its memory, and must hand on no more bytes than
// the member declares.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "archive/archive_file.h"
#include "archive/member_input.h"
#include "archive/member_output.h"
#include "archive/sink.h"
#include "decoder_input.h"
#include "support/sinks.h"
#include "zip/methods.h"

namespace {

using quarlo_test::CountingSink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarlo_fuzz::DecoderInput in;
  if (!quarlo_fuzz::ReadDecoderInput(data, size, &in)) return 0;
  // Deflated is zlib's, not ours; its slot goes to Deflate64 here.
  if (in.method == 8) in.method = 9;
  const zip::MethodInfo* info = zip::FindMethod(in.method);
  if (info == nullptr || info->decode == nullptr) std::abort();

  archive::MemoryArchiveFile file(in.data, in.size);
  auto input = std::make_unique<archive::MemberInput>(file, 0, in.size);
  CountingSink sink;
  archive::MemberOutput output(sink, in.declared);
  zip::MethodParams params{in.method, in.flags};
  info->decode(*input, params, output);
  if (sink.total > in.declared || output.total() > in.declared) std::abort();
  return 0;
}
