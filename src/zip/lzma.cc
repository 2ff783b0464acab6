// LZMA (method 14), through liblzma. The member's data starts with a
// header of its own (2 bytes of encoder version, 2 bytes giving the size
// of the properties, then the 5 bytes of LZMA1 properties), followed by
// raw LZMA1 data, ended by an end marker when flag bit 1 is set and by the
// declared length otherwise.
//
// We put the properties and the length into the 13-byte header of the old
// .lzma format and let liblzma's decoder for that format do the rest. The
// dictionary is what liblzma allocates, and the archive chooses it: it is
// cut to the member's length first (a match can never reach further back
// than the start of the member), then to kMaxDictionary, and liblzma gets a
// memory limit just above that. A member whose matches reach further back
// than the cap fails, with a message that says so.
#include <lzma.h>

#include "archive/little_endian.h"
#include "zip/library_pump.h"
#include "zip/methods.h"
#include "zip/zip_format.h"

namespace zip {

namespace {

constexpr uint32_t kPropertiesSize = 5;
constexpr uint32_t kMinDictionary = 4096;
constexpr uint32_t kMaxDictionary = 32u << 20;
// The dictionary and the decoder's probability tables (some 30 KB at the
// largest lc and lp liblzma accepts), with room to spare.
constexpr uint64_t kMemoryLimit = kMaxDictionary + (8u << 20);

class Decoder : public LibraryDecoder {
 public:
  Decoder(const archive::MemberOutput& out, bool end_marker) : out_(out), end_marker_(end_marker) {}
  bool Start() { return lzma_alone_decoder(&strm_, kMemoryLimit) == LZMA_OK; }
  ~Decoder() override { lzma_end(&strm_); }

  StepResult Step(PumpBuffers* b) override {
    strm_.next_in = b->next_in;
    strm_.avail_in = b->avail_in;
    strm_.next_out = b->next_out;
    strm_.avail_out = b->avail_out;
    lzma_ret rc = lzma_code(&strm_, b->input_ended ? LZMA_FINISH : LZMA_RUN);
    b->next_in = strm_.next_in;
    b->avail_in = strm_.avail_in;
    b->next_out = strm_.next_out;
    b->avail_out = strm_.avail_out;
    if (rc == LZMA_STREAM_END) return StepResult::kEnd;
    if (rc == LZMA_MEM_ERROR || rc == LZMA_MEMLIMIT_ERROR) return StepResult::kOutOfMemory;
    // A writer that set the end-marker flag but wrote no marker: the
    // member is whole when its length is, and its CRC will tell.
    if (end_marker_ && b->input_ended && out_.complete()) return StepResult::kEnd;
    if (rc != LZMA_OK && rc != LZMA_BUF_ERROR) return StepResult::kCorrupt;
    return StepResult::kGoOn;
  }

 private:
  const archive::MemberOutput& out_;
  bool end_marker_;
  lzma_stream strm_ = LZMA_STREAM_INIT;
};

}  // namespace

archive::Status Unlzma(archive::MemberInput& in, const MethodParams& params,
                       archive::MemberOutput& out) {
  uint8_t head[4];
  if (in.ReadInto(head, sizeof head) != sizeof head) return in.OutOfData();
  if (archive::Load16(head + 2) != kPropertiesSize) return archive::Status::kCorrupt;
  uint8_t alone[13];
  if (in.ReadInto(alone, kPropertiesSize) != kPropertiesSize) return in.OutOfData();
  if (alone[0] >= 9 * 5 * 5) return archive::Status::kCorrupt;

  const uint64_t size = out.declared_size();
  uint64_t dictionary = archive::Load32(alone + 1);
  if (dictionary > size) dictionary = size < kMinDictionary ? kMinDictionary : size;
  const bool capped = dictionary > kMaxDictionary;
  if (capped) dictionary = kMaxDictionary;
  archive::Store32(alone + 1, static_cast<uint32_t>(dictionary));
  const bool end_marker = (params.flags & kFlagLzmaEndMarker) != 0;
  archive::Store64(alone + 5, end_marker ? UINT64_MAX : size);

  Decoder decoder(out, end_marker);
  if (!decoder.Start()) return archive::Status::kOutOfMemory;
  archive::Status status = PumpLibrary(in, out, decoder, alone, sizeof alone);
  // liblzma says only that a match reached outside the dictionary.
  if (capped && status == archive::Status::kCorrupt) return archive::Status::kDictionaryTooLarge;
  return status;
}

}  // namespace zip
