/*
 * Writes one member in a single forward pass, then goes back to patch its header. WriteMember puts
 * out a provisional header and lets the encoder pull the input through CheckedSource, which
 * gathers length and CRC as the bytes go by. If the result is not smaller, the output is cut back
 * to where the data began and the source is copied through the same wrapper. The final header is
 * then patched over the first.
 */
#include "lzh/member_writer.h"

#include <memory>

#include "archive/crc16.h"
#include "lzh/member_header.h"

namespace lzh {

namespace {

// Reads through to the member's file, keeping its CRC and length, and
// refusing to go past what a level-1 header can describe.
class CheckedSource : public archive::InputSource {
 public:
  explicit CheckedSource(archive::InputSource* source) : source_(source) {}
  long Read(uint8_t* buf, size_t n) override {
    long got = source_->Read(buf, n);
    if (got <= 0) return got;
    length_ += static_cast<uint64_t>(got);
    // The packed size field also holds a long name's extended header.
    if (length_ > kMaxMemberSize - kMaxHeaderBytes) {
      // Lets ReadFailure tell this -1 from one the source itself returned.
      too_large_ = true;
      return -1;
    }
    // Taken over the bytes as read, so the CRC is of the original data whether the member ends up
    // packed or stored.
    crc_.Update(buf, static_cast<size_t>(got));
    return got;
  }
  bool Rewind() override {
    length_ = 0;
    crc_.Reset();
    return source_->Rewind();
  }
  uint64_t length() const { return length_; }
  uint16_t crc() const { return crc_.value(); }
  bool too_large() const { return too_large_; }

 private:
  archive::InputSource* source_;
  uint64_t length_ = 0;
  archive::Crc16 crc_;
  bool too_large_ = false;
};

MemberOutcome Failed(archive::Status status) {
  MemberOutcome outcome;
  outcome.status = status;
  return outcome;
}

// A read that failed because the member grew too large says so.
archive::Status ReadFailure(const CheckedSource& checked) {
  return checked.too_large() ? archive::Status::kTooLarge : archive::Status::kReadError;
}

}  // namespace

MemberOutcome WriteMember(archive::InputSource* source, const MemberInfo& info,
                          archive::RewritableOutput* out, const EncoderSettings& settings) {
  MemberHeader header;
  header.name = info.name;
  header.dos_date = info.dos_date;
  header.dos_time = info.dos_time;
  uint8_t header_bytes[kMaxHeaderBytes];
  // Written now to hold the place; written again once the sizes are known.
  const int header_length = EncodeMemberHeader(header, header_bytes);
  const uint64_t header_at = out->count();
  out->Put(header_bytes, header_length);
  const uint64_t data_at = out->count();

  CheckedSource checked(source);
  bool packed = false;
  // An expected size of 0 skips only the packing: the copy loop below still reads the source, so a
  // file that has grown since the listing is stored whole.
  if (info.expected_size > 0) {
    EncodeOutcome encoded = EncodeLh5(&checked, out, info.expected_size, settings);
    if (encoded.status == archive::Status::kReadError) return Failed(ReadFailure(checked));
    if (encoded.status != archive::Status::kOk) return Failed(encoded.status);
    // A tie is stored: 100 bytes packed into 100 gain nothing.
    packed = !encoded.grew && encoded.packed_size < checked.length();
  }
  if (!packed) {
    if (out->count() != data_at && !out->CutBack(data_at)) {
      return Failed(archive::Status::kWriteError);
    }
    // Rewinding also clears the length and CRC; without that, both passes would be added together.
    if (out->count() != data_at || !checked.Rewind()) return Failed(archive::Status::kReadError);
    auto chunk = std::make_unique<uint8_t[]>(64 * 1024);
    for (;;) {
      long got = checked.Read(chunk.get(), 64 * 1024);
      if (got < 0) {
        return Failed(ReadFailure(checked));
      }
      if (got == 0) break;
      out->Put(chunk.get(), static_cast<size_t>(got));
    }
  }
  if (out->failed()) return Failed(archive::Status::kWriteError);

  MemberOutcome outcome;
  outcome.stored = !packed;
  outcome.original_size = checked.length();
  outcome.packed_size = out->count() - data_at;
  header.stored = outcome.stored;
  // The narrowing casts rely on the cap in CheckedSource::Read.
  header.original_size = static_cast<uint32_t>(outcome.original_size);
  header.packed_size = static_cast<uint32_t>(outcome.packed_size);
  header.crc = checked.crc();
  // Must come out at header_length bytes again, since the data already follows directly behind.
  EncodeMemberHeader(header, header_bytes);
  if (!out->Patch(header_at, header_bytes, header_length))
    return Failed(archive::Status::kWriteError);
  return outcome;
}

void WriteArchiveEnd(archive::ByteOutput* out) { out->Put(kEndOfArchive); }

}  // namespace lzh
