#include "sfx/moved_zip.h"

#include <vector>

#include "archive/little_endian.h"
#include "zip/zip_format.h"

namespace sfx {

namespace {

using archive::Load16;
using archive::Load32;
using archive::Load64;
using archive::Status;

class Mover {
 public:
  Mover(archive::ArchiveFile& file, archive::ByteOutput* out, std::string* problem)
      : file_(file), out_(out), problem_(problem) {}

  // Copies [from, to) of the file unchanged: the members' bulk, which the
  // host copies without this program touching it where it can.
  bool Copy(uint64_t from, uint64_t to) {
    if (out_->PutFrom(file_, from, to - from) != Status::kOk) return Fail("read error");
    if (out_->failed()) return Fail("write error");
    return true;
  }

  bool Read(uint64_t at, uint8_t* buffer, size_t n) {
    if (archive::ReadExactly(file_, at, buffer, n) == Status::kOk) return true;
    return Fail("read error");
  }
  bool Write(const uint8_t* data, size_t n) {
    out_->Put(data, n);
    if (!out_->failed()) return true;
    return Fail("write error");
  }
  bool Fail(const std::string& why) {
    if (problem_->empty()) *problem_ = why;
    return false;
  }

 private:
  archive::ArchiveFile& file_;
  archive::ByteOutput* out_;
  std::string* problem_;
};

// Moves a 32-bit offset field unless it is the ZIP64 marker; false when
// the moved value would no longer fit (or would become the marker).
bool Move32(uint8_t* field, uint64_t shift) {
  uint32_t value = Load32(field);
  if (value == zip::kZip64Marker32) return true;
  uint64_t moved = value + shift;
  if (moved >= zip::kZip64Marker32) return false;
  archive::Store32(field, static_cast<uint32_t>(moved));
  return true;
}

void Move64(uint8_t* field, uint64_t shift) { archive::Store64(field, Load64(field) + shift); }

// In a central record's extra field, moves the ZIP64 local header offset,
// present when the 32-bit field is all ones; it follows the sizes that are
// there because their 32-bit fields are all ones too.
void MoveZip64Extra(uint8_t* extra, size_t size, const uint8_t* header, uint64_t shift) {
  if (Load32(header + 42) != zip::kZip64Marker32) return;
  for (size_t i = 0; i + 4 <= size;) {
    uint16_t id = Load16(extra + i);
    size_t n = Load16(extra + i + 2);
    if (i + 4 + n > size) return;
    if (id == zip::kExtraZip64) {
      size_t at = i + 4;
      if (Load32(header + 24) == zip::kZip64Marker32) at += 8;
      if (Load32(header + 20) == zip::kZip64Marker32) at += 8;
      if (at + 8 <= i + 4 + n) Move64(extra + at, shift);
      return;
    }
    i += 4 + n;
  }
}

}  // namespace

bool WriteMovedZip(archive::ArchiveFile& file, const zip::ZipArchive& zip, uint64_t shift,
                   archive::ByteOutput* out, std::string* problem) {
  Mover mover(file, out, problem);
  if (zip.headers_only())
    return mover.Fail("the archive has no central directory (it is truncated)");
  if (zip.prefix_size() < 0) return mover.Fail("the archive's start is missing");
  // Offsets in the ZIP count from its start, which lies prefix bytes into
  // the file; in the new file everything lies `shift` bytes further.
  const uint64_t move = shift + static_cast<uint64_t>(zip.prefix_size());
  const char* too_far =
      "the archive is too large to move (an offset would exceed 4 GB without ZIP64)";

  const uint64_t dir_start = zip.directory_offset();
  const uint64_t dir_end = dir_start + zip.directory_size();
  if (!mover.Copy(0, dir_start)) return false;

  std::vector<uint8_t> record;
  for (uint64_t at = dir_start; at < dir_end;) {
    uint8_t h[zip::kCentralHeaderSize];
    if (dir_end - at < sizeof h || !mover.Read(at, h, sizeof h))
      return mover.Fail("the central directory is damaged");
    if (Load32(h) != zip::kCentralHeaderSignature)
      return mover.Fail("the central directory is damaged");
    size_t name = Load16(h + 28), extra = Load16(h + 30), comment = Load16(h + 32);
    size_t size = sizeof h + name + extra + comment;
    if (size > dir_end - at) return mover.Fail("the central directory is damaged");
    record.resize(size);
    if (!mover.Read(at, record.data(), size)) return false;
    if (!Move32(record.data() + 42, move)) return mover.Fail(too_far);
    MoveZip64Extra(record.data() + sizeof h + name, extra, record.data(), move);
    if (!mover.Write(record.data(), size)) return false;
    at += size;
  }

  // What follows the directory (ZIP64 end record and locator, the end
  // record, the comment) is small: read whole, patched, written.
  std::vector<uint8_t> tail(static_cast<size_t>(file.Size() - dir_end));
  if (!mover.Read(dir_end, tail.data(), tail.size())) return false;
  const uint64_t end = zip.end_record_offset() - dir_end;
  if (zip.zip64()) {
    const uint64_t record64 = zip.zip64_record_offset() - dir_end;
    Move64(tail.data() + record64 + 48, move);
    const uint64_t locator = end - zip::kZip64LocatorSize;
    if (Load32(tail.data() + locator) == zip::kZip64LocatorSignature)
      Move64(tail.data() + locator + 8, move);
  }
  if (!Move32(tail.data() + end + 16, move)) return mover.Fail(too_far);
  return mover.Write(tail.data(), tail.size());
}

}  // namespace sfx
