#include "zip/library_pump.h"

#include <memory>

namespace zip {

namespace {

constexpr size_t kOutChunk = 64 * 1024;

}  // namespace

archive::Status PumpLibrary(archive::MemberInput& in, archive::MemberOutput& out,
                            LibraryDecoder& decoder, const uint8_t* preamble,
                            size_t preamble_size) {
  auto chunk = std::make_unique<uint8_t[]>(kOutChunk);
  PumpBuffers b;
  b.next_in = preamble;
  b.avail_in = preamble_size;
  for (;;) {
    if (b.avail_in == 0 && !b.input_ended) {
      const uint8_t* data = nullptr;
      size_t n = in.Next(&data);
      if (n == 0) {
        if (in.status() != archive::Status::kOk) return in.status();
        b.next_in = nullptr;
        b.input_ended = true;
      } else {
        b.next_in = data;
        b.avail_in = n;
      }
    }
    const size_t in_before = b.avail_in;
    b.next_out = chunk.get();
    b.avail_out = kOutChunk;
    StepResult result = decoder.Step(&b);
    const size_t produced = kOutChunk - b.avail_out;
    if (produced > 0 && !out.Write(chunk.get(), produced)) return archive::Status::kWriteError;
    switch (result) {
      case StepResult::kEnd:
        return archive::Status::kOk;
      case StepResult::kCorrupt:
        return archive::Status::kCorrupt;
      case StepResult::kOutOfMemory:
        return archive::Status::kOutOfMemory;
      case StepResult::kGoOn:
        break;
    }
    // A member that keeps producing past its declared length is wrong, and
    // decoding it further would only waste time.
    if (out.overflowed()) return archive::Status::kBadSize;
    if (produced == 0 && b.avail_in == in_before) {
      // No progress: at the end of the input the stream is short; with
      // input left the library refuses it.
      return b.input_ended ? in.OutOfData() : archive::Status::kCorrupt;
    }
  }
}

}  // namespace zip
