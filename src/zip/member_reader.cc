/*
 * Takes one directory entry to checked output bytes. ExtractMember turns away encrypted members
 * and methods without a decoder, has FindMemberData locate the data, and runs the decoder from the
 * method table between a MemberInput and a MemberOutput. The output object carries the byte count,
 * checksum and sink state that decide the result afterwards.
 */
#include "zip/member_reader.h"

#include <memory>

#include "archive/little_endian.h"
#include "archive/member_input.h"
#include "archive/member_output.h"
#include "zip/methods.h"
#include "zip/zip_format.h"

namespace zip {

bool CanDecode(const Entry& entry) {
  const MethodInfo* info = FindMethod(entry.method);
  return info != nullptr && info->decode != nullptr;
}

archive::Status FindMemberData(archive::ArchiveFile& file, const Entry& entry,
                               uint64_t* data_offset) {
  // A header that lies past the end of the file, or before its start, is
  // in a part of the file that is missing.
  if (entry.local_header_offset >= file.Size() ||
      file.Size() - entry.local_header_offset < kLocalHeaderSize)
    return archive::Status::kTruncated;
  uint8_t h[kLocalHeaderSize];
  archive::Status status = archive::ReadExactly(file, entry.local_header_offset, h, sizeof h);
  // The size test above has already found room for the header, so a short read here counts as a
  // bad header, not a truncated archive.
  if (status == archive::Status::kTruncated) return archive::Status::kBadLocalHeader;
  if (status != archive::Status::kOk) return status;
  if (archive::Load32(h) != kLocalHeaderSignature) return archive::Status::kBadLocalHeader;
  *data_offset = entry.local_header_offset + kLocalHeaderSize + archive::Load16(h + 26) +
                 archive::Load16(h + 28);
  // A header at 100 with an 8-byte name and a 4-byte extra field gives 100 + 30 + 8 + 4 = 142. The
  // result is not compared with the file's size, so callers must allow for an offset past the end.
  return archive::Status::kOk;
}

archive::Status ExtractMember(archive::ArchiveFile& file, const Entry& entry, archive::Sink& sink) {
  if (entry.encrypted()) return archive::Status::kEncrypted;
  const MethodInfo* info = FindMethod(entry.method);
  if (info == nullptr || info->decode == nullptr) return archive::Status::kUnsupportedMethod;

  uint64_t data_offset = 0;
  archive::Status status = FindMemberData(file, entry, &data_offset);
  if (status != archive::Status::kOk) return status;

  auto input = std::make_unique<archive::MemberInput>(file, data_offset, entry.compressed_size);
  archive::MemberOutput output(sink, entry.uncompressed_size);
  MethodParams params;
  params.method = entry.method;
  params.flags = entry.flags;
  if (entry.uncompressed_size == 0 && entry.method != kStored) {
    // Nothing to decode; some writers store no data at all for an empty
    // member whatever its method says.
    status = archive::Status::kOk;
  } else {
    status = info->decode(*input, params, output);
  }
  // Tested before the decoder's own status, so that a failed sink is reported as kWriteError
  // whatever the decoder made of it.
  if (output.sink_failed()) return archive::Status::kWriteError;
  if (status != archive::Status::kOk) return status;
  if (output.overflowed() || output.total() != entry.uncompressed_size)
    return archive::Status::kBadSize;
  // A member skipped above as empty is held to this too: its directory CRC must match an output
  // that received nothing.
  if (output.crc() != entry.crc) return archive::Status::kBadCrc;
  return archive::Status::kOk;
}

}  // namespace zip
