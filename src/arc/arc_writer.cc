/*
 * Appends members to a rewritable output, where a header can be completed only after its data,
 * since method, sizes and CRC come from the encoder's plan. Add runs once per member and Finish
 * once after the last. An Add that fails leaves its partial member on the output.
 */
#include "arc/arc_writer.h"

#include <cstring>

#include "archive/little_endian.h"

namespace arc {

using archive::Store16;
using archive::Store32;

void EncodeHeader(const MemberHeader& header, uint8_t out[kHeaderSize]) {
  memset(out, 0, kHeaderSize);
  out[0] = kMark;
  out[1] = header.method;
  // At most 12 characters are copied, so the field's 13th byte keeps the zero that ends the name.
  memcpy(out + 2, header.name.data(),
         header.name.size() < kNameField - 1 ? header.name.size() : kNameField - 1);
  Store32(out + 15, header.packed_size);
  Store16(out + 19, header.stamp.date);
  Store16(out + 21, header.stamp.time);
  Store16(out + 23, header.crc);
  Store32(out + 25, header.original_size);
}

archive::Status ArcWriter::Add(archive::InputSource* source, uint64_t expected_size,
                               const std::string& name, archive::DosStamp stamp, MemberPlan* plan) {
  uint64_t start = out_->count();
  uint8_t bytes[kHeaderSize] = {};
  out_->Put(bytes, kHeaderSize);
  archive::Status status = encoder_.Plan(source, expected_size, out_, plan);
  if (status != archive::Status::kOk) return status;
  if (plan->original_size > UINT32_MAX || plan->packed_size > UINT32_MAX)
    return archive::Status::kTooLarge;
  if (plan->method != kSquashed) {
    // With start at 100 this cuts back to 129, keeping the blank header.
    if (!out_->CutBack(start + kHeaderSize)) return archive::Status::kWriteError;
    status = encoder_.Write(source, *plan, out_);
    if (status != archive::Status::kOk) return status;
  }
  // The bytes behind the header must match the plan, or the header would misstate where the next
  // member starts.
  if (out_->count() - start - kHeaderSize != plan->packed_size) return archive::Status::kChanged;
  MemberHeader header;
  header.name = name;
  header.method = plan->method;
  header.packed_size = static_cast<uint32_t>(plan->packed_size);
  header.stamp = stamp;
  header.crc = plan->crc;
  header.original_size = static_cast<uint32_t>(plan->original_size);
  EncodeHeader(header, bytes);
  // Put's outcome is not looked at above, so failed() is asked before reporting success.
  if (!out_->Patch(start, bytes, kHeaderSize) || out_->failed()) {
    return archive::Status::kWriteError;
  }
  return archive::Status::kOk;
}

void ArcWriter::Finish() {
  out_->Put(kMark);
  out_->Put(kEnd);
}

}  // namespace arc
