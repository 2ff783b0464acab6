// LZMA (method 14), through liblzma. The member's data starts with a
// header of its own (2 bytes of encoder version, 2 bytes giving the size
// of the properties, then the 5 bytes of LZMA1 properties), followed by
// raw LZMA1 data, ended by an end marker when flag bit 1 is set and by the
// declared length otherwise.
//
// We put the properties and the length into the 13-byte header of the old
// .lzma format and let liblzma's decoder for that format do the rest. The
// dictionary is cut to the member's length first: a match can never reach
// further back than the start of the member, and so a dictionary size in
// the header cannot make us allocate more than the member needs.
#include <lzma.h>

#include <memory>

#include "archive/little_endian.h"
#include "zip/methods.h"
#include "zip/zip_format.h"

namespace zip {

namespace {

constexpr size_t kOutChunk = 64 * 1024;
constexpr uint32_t kPropertiesSize = 5;
constexpr uint32_t kMinDictionary = 4096;

struct Decoder {
  lzma_stream strm = LZMA_STREAM_INIT;
  ~Decoder() { lzma_end(&strm); }
};

}  // namespace

archive::Status Unlzma(archive::MemberInput& in, const MethodParams& params, archive::MemberOutput& out) {
  uint8_t head[4];
  if (in.ReadInto(head, sizeof head) != sizeof head) return in.OutOfData();
  if (archive::Load16(head + 2) != kPropertiesSize) return archive::Status::kCorrupt;
  uint8_t alone[13];
  if (in.ReadInto(alone, kPropertiesSize) != kPropertiesSize) return in.OutOfData();
  if (alone[0] >= 9 * 5 * 5) return archive::Status::kCorrupt;

  uint64_t size = out.declared_size();
  uint32_t dictionary = archive::Load32(alone + 1);
  if (dictionary > size) dictionary = size < kMinDictionary ? kMinDictionary : static_cast<uint32_t>(size);
  archive::Store32(alone + 1, dictionary);
  bool end_marker = (params.flags & kFlagLzmaEndMarker) != 0;
  archive::Store64(alone + 5, end_marker ? UINT64_MAX : size);

  Decoder d;
  if (lzma_alone_decoder(&d.strm, UINT64_MAX) != LZMA_OK) return archive::Status::kOutOfMemory;
  lzma_stream& s = d.strm;
  s.next_in = alone;
  s.avail_in = sizeof alone;
  auto buffer = std::make_unique<uint8_t[]>(kOutChunk);
  for (;;) {
    if (s.avail_in == 0) {
      const uint8_t* data = nullptr;
      size_t n = in.Next(&data);
      if (n == 0) {
        // Without an end marker the data may end exactly where the output
        // does; liblzma then still waits for a last call with no input.
        if (in.status() != archive::Status::kOk) return in.status();
        s.next_in = nullptr;
        s.avail_in = 0;
        s.next_out = buffer.get();
        s.avail_out = kOutChunk;
        lzma_ret rc = lzma_code(&s, LZMA_FINISH);
        size_t produced = kOutChunk - s.avail_out;
        if (produced > 0 && !out.Write(buffer.get(), produced)) return archive::Status::kWriteError;
        // A writer that set the end-marker flag but wrote no marker: the
        // member is whole when its length is, and its CRC will tell.
        if (rc == LZMA_STREAM_END || out.complete()) return archive::Status::kOk;
        return in.OutOfData();
      }
      s.next_in = data;
      s.avail_in = n;
    }
    s.next_out = buffer.get();
    s.avail_out = kOutChunk;
    lzma_ret rc = lzma_code(&s, LZMA_RUN);
    size_t produced = kOutChunk - s.avail_out;
    if (produced > 0 && !out.Write(buffer.get(), produced)) return archive::Status::kWriteError;
    if (rc == LZMA_STREAM_END) return archive::Status::kOk;
    if (rc == LZMA_MEM_ERROR || rc == LZMA_MEMLIMIT_ERROR) return archive::Status::kOutOfMemory;
    if (rc != LZMA_OK) return archive::Status::kCorrupt;
    if (out.overflowed()) return archive::Status::kBadSize;
  }
}

}  // namespace zip
