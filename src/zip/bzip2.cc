// BZip2 (method 12), through libbz2: the member's data is a complete
// .bz2 stream ("BZh" header included).
#include <bzlib.h>

#include <memory>

#include "zip/methods.h"

namespace zip {

namespace {

constexpr size_t kOutChunk = 64 * 1024;

struct Decompressor {
  bz_stream bz = {};
  bool started = false;
  ~Decompressor() {
    if (started) BZ2_bzDecompressEnd(&bz);
  }
};

}  // namespace

archive::Status Bunzip2(archive::MemberInput& in, const MethodParams&, archive::MemberOutput& out) {
  Decompressor d;
  if (BZ2_bzDecompressInit(&d.bz, 0, 0) != BZ_OK) return archive::Status::kOutOfMemory;
  d.started = true;
  bz_stream& bz = d.bz;
  auto buffer = std::make_unique<char[]>(kOutChunk);
  for (;;) {
    if (bz.avail_in == 0) {
      const uint8_t* data = nullptr;
      size_t n = in.Next(&data);
      if (n == 0) return in.OutOfData();
      bz.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(data));
      bz.avail_in = static_cast<unsigned>(n);
    }
    bz.next_out = buffer.get();
    bz.avail_out = kOutChunk;
    int rc = BZ2_bzDecompress(&bz);
    size_t produced = kOutChunk - bz.avail_out;
    if (produced > 0 && !out.Write(reinterpret_cast<uint8_t*>(buffer.get()), produced)) {
      return archive::Status::kWriteError;
    }
    if (rc == BZ_STREAM_END) return archive::Status::kOk;
    if (rc == BZ_MEM_ERROR) return archive::Status::kOutOfMemory;
    if (rc != BZ_OK) return archive::Status::kCorrupt;
    if (out.overflowed()) return archive::Status::kBadSize;
  }
}

}  // namespace zip
