// Deflate (method 8), through zlib's raw inflate: the member's data is a
// bare deflate stream with no zlib header or trailer.
#include <zlib.h>

#include <memory>

#include "zip/methods.h"

namespace zip {

namespace {

constexpr size_t kOutChunk = 64 * 1024;

struct Inflater {
  z_stream z = {};
  bool started = false;
  ~Inflater() {
    if (started) inflateEnd(&z);
  }
};

}  // namespace

archive::Status Inflate(archive::MemberInput& in, const MethodParams&, archive::MemberOutput& out) {
  Inflater inflater;
  if (inflateInit2(&inflater.z, -MAX_WBITS) != Z_OK) return archive::Status::kOutOfMemory;
  inflater.started = true;
  z_stream& z = inflater.z;
  auto buffer = std::make_unique<uint8_t[]>(kOutChunk);
  for (;;) {
    if (z.avail_in == 0) {
      const uint8_t* data = nullptr;
      size_t n = in.Next(&data);
      if (n == 0) return in.OutOfData();
      z.next_in = const_cast<Bytef*>(data);
      z.avail_in = static_cast<uInt>(n);
    }
    z.next_out = buffer.get();
    z.avail_out = kOutChunk;
    int rc = inflate(&z, Z_NO_FLUSH);
    size_t produced = kOutChunk - z.avail_out;
    if (produced > 0 && !out.Write(buffer.get(), produced)) return archive::Status::kWriteError;
    if (rc == Z_STREAM_END) return archive::Status::kOk;
    if (rc == Z_MEM_ERROR) return archive::Status::kOutOfMemory;
    if (rc != Z_OK && rc != Z_BUF_ERROR) return archive::Status::kCorrupt;
    // A member that keeps producing past its declared length is wrong, and
    // decoding it further would only waste time.
    if (out.overflowed()) return archive::Status::kBadSize;
  }
}

}  // namespace zip
