// Deflate (method 8), through zlib's raw inflate: the member's data is a
// bare deflate stream with no zlib header or trailer.
#include <zlib.h>

#include "zip/library_pump.h"
#include "zip/methods.h"

namespace zip {

namespace {

class Inflater : public LibraryDecoder {
 public:
  bool Start() { return started_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; }
  ~Inflater() override {
    if (started_) inflateEnd(&z_);
  }

  StepResult Step(PumpBuffers* b) override {
    // Our chunks are 64 KB, well inside zlib's 32-bit counts.
    z_.next_in = const_cast<Bytef*>(b->next_in);
    z_.avail_in = static_cast<uInt>(b->avail_in);
    z_.next_out = b->next_out;
    z_.avail_out = static_cast<uInt>(b->avail_out);
    int rc = inflate(&z_, Z_NO_FLUSH);
    b->next_in = z_.next_in;
    b->avail_in = z_.avail_in;
    b->next_out = z_.next_out;
    b->avail_out = z_.avail_out;
    if (rc == Z_STREAM_END) return StepResult::kEnd;
    if (rc == Z_MEM_ERROR) return StepResult::kOutOfMemory;
    if (rc != Z_OK && rc != Z_BUF_ERROR) return StepResult::kCorrupt;
    return StepResult::kGoOn;
  }

 private:
  z_stream z_ = {};
  bool started_ = false;
};

}  // namespace

archive::Status Inflate(archive::MemberInput& in, const MethodParams&, archive::MemberOutput& out) {
  Inflater inflater;
  if (!inflater.Start()) return archive::Status::kOutOfMemory;
  return PumpLibrary(in, out, inflater);
}

}  // namespace zip
