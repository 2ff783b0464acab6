#include "zip/member_reader.h"

#include <memory>

#include "zip/little_endian.h"
#include "zip/member_input.h"
#include "zip/member_output.h"
#include "zip/methods.h"
#include "zip/zip_format.h"

namespace zip {

bool CanDecode(const Entry& entry) {
  const MethodInfo* info = FindMethod(entry.method);
  return info != nullptr && info->decode != nullptr;
}

Status ExtractMember(ArchiveFile& file, const Entry& entry, Sink& sink) {
  if (entry.encrypted()) return Status::kEncrypted;
  const MethodInfo* info = FindMethod(entry.method);
  if (info == nullptr || info->decode == nullptr) return Status::kUnsupportedMethod;

  // The local header repeats the name and has an extra field of its own,
  // whose length may differ from the directory's; the data follows both.
  uint8_t h[kLocalHeaderSize];
  Status status = ReadExactly(file, entry.local_header_offset, h, sizeof h);
  if (status == Status::kTruncated) return Status::kBadLocalHeader;
  if (status != Status::kOk) return status;
  if (Load32(h) != kLocalHeaderSignature) return Status::kBadLocalHeader;
  uint64_t data_offset = entry.local_header_offset + kLocalHeaderSize + Load16(h + 26) + Load16(h + 28);

  auto input = std::make_unique<MemberInput>(file, data_offset, entry.compressed_size);
  MemberOutput output(sink, entry.uncompressed_size);
  MethodParams params;
  params.method = entry.method;
  params.flags = entry.flags;
  if (entry.uncompressed_size == 0 && entry.method != kStored) {
    // Nothing to decode; some writers store no data at all for an empty
    // member whatever its method says.
    status = Status::kOk;
  } else {
    status = info->decode(*input, params, output);
  }
  if (output.sink_failed()) return Status::kWriteError;
  if (status != Status::kOk) return status;
  if (output.overflowed() || output.total() != entry.uncompressed_size) return Status::kBadSize;
  if (output.crc() != entry.crc) return Status::kBadCrc;
  return Status::kOk;
}

}  // namespace zip
