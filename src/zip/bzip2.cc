// BZip2 (method 12), through libbz2: the member's data is a complete
// .bz2 stream ("BZh" header included).
#include <bzlib.h>

#include "zip/library_pump.h"
#include "zip/methods.h"

namespace zip {

namespace {

class Decompressor : public LibraryDecoder {
 public:
  // started_ keeps the destructor from ending a stream that was never set up.
  bool Start() { return started_ = BZ2_bzDecompressInit(&bz_, 0, 0) == BZ_OK; }
  ~Decompressor() override {
    if (started_) BZ2_bzDecompressEnd(&bz_);
  }

  StepResult Step(PumpBuffers* b) override {
    // libbz2 declares its input pointer non-const but only reads through it.
    bz_.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(b->next_in));
    bz_.avail_in = static_cast<unsigned>(b->avail_in);
    bz_.next_out = reinterpret_cast<char*>(b->next_out);
    bz_.avail_out = static_cast<unsigned>(b->avail_out);
    int rc = BZ2_bzDecompress(&bz_);
    b->next_in = reinterpret_cast<const uint8_t*>(bz_.next_in);
    // The counts go back to the pump, which compares them to notice a call that made no progress.
    b->avail_in = bz_.avail_in;
    b->next_out = reinterpret_cast<uint8_t*>(bz_.next_out);
    b->avail_out = bz_.avail_out;
    if (rc == BZ_STREAM_END) return StepResult::kEnd;
    if (rc == BZ_MEM_ERROR) return StepResult::kOutOfMemory;
    // Running out of input is not an error here: libbz2 answers BZ_OK, and the pump decides
    // whether the member is short.
    if (rc != BZ_OK) return StepResult::kCorrupt;
    return StepResult::kGoOn;
  }

 private:
  // Null allocator pointers make libbz2 use malloc and free.
  bz_stream bz_ = {};
  bool started_ = false;
};

}  // namespace

archive::Status Bunzip2(archive::MemberInput& in, const MethodParams&, archive::MemberOutput& out) {
  Decompressor d;
  if (!d.Start()) return archive::Status::kOutOfMemory;
  return PumpLibrary(in, out, d);
}

}  // namespace zip
