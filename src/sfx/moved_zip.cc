#include "sfx/moved_zip.h"

#include <algorithm>
#include <vector>

#include "archive/little_endian.h"
#include "sfx/deflated_member.h"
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
bool Move32(uint8_t* field, int64_t delta) {
  uint32_t value = Load32(field);
  if (value == zip::kZip64Marker32) return true;
  int64_t moved = static_cast<int64_t>(value) + delta;
  if (moved < 0 || moved >= static_cast<int64_t>(zip::kZip64Marker32)) return false;
  archive::Store32(field, static_cast<uint32_t>(moved));
  return true;
}

void Move64(uint8_t* field, int64_t delta) {
  archive::Store64(field, Load64(field) + static_cast<uint64_t>(delta));
}

// In a central record's extra field, moves the ZIP64 local header offset,
// present when the 32-bit field is all ones; it follows the sizes that are
// there because their 32-bit fields are all ones too.
void MoveZip64Extra(uint8_t* extra, size_t size, const uint8_t* header, int64_t delta) {
  if (Load32(header + 42) != zip::kZip64Marker32) return;
  for (size_t i = 0; i + 4 <= size;) {
    uint16_t id = Load16(extra + i);
    size_t n = Load16(extra + i + 2);
    if (i + 4 + n > size) return;
    if (id == zip::kExtraZip64) {
      size_t at = i + 4;
      if (Load32(header + 24) == zip::kZip64Marker32) at += 8;
      if (Load32(header + 20) == zip::kZip64Marker32) at += 8;
      if (at + 8 <= i + 4 + n) Move64(extra + at, delta);
      return;
    }
    i += 4 + n;
  }
}

// An extra field less its ZIP64 record: a member written anew holds every
// value in its 32-bit field.
std::vector<uint8_t> WithoutZip64(const uint8_t* extra, size_t size) {
  std::vector<uint8_t> kept;
  for (size_t i = 0; i + 4 <= size;) {
    size_t n = Load16(extra + i + 2);
    size_t end = std::min(size, i + 4 + n);
    if (Load16(extra + i) != zip::kExtraZip64) kept.insert(kept.end(), extra + i, extra + end);
    i = end;
  }
  return kept;
}

bool Fits32(uint64_t value) { return value < zip::kZip64Marker32; }

// A header's fields for a member written anew: Deflated, no data
// descriptor (its sizes are in the header), no flags of another method.
void MarkDeflated(uint8_t* version_needed, uint8_t* flags, uint8_t* method) {
  constexpr uint16_t kMethodFlags = (1 << 1) | (1 << 2);
  archive::Store16(version_needed, 20);
  archive::Store16(flags, Load16(flags) & ~(kMethodFlags | zip::kFlagDataDescriptor));
  archive::Store16(method, zip::kDeflated);
}

// Where a member Deflated again lay (up to old_end), and how much further
// everything from there on lies in the new file.
struct Growth {
  uint64_t old_end;
  int64_t after;
};

int64_t GrowthAt(const std::vector<Growth>& growth, uint64_t offset) {
  auto past = std::upper_bound(growth.begin(), growth.end(), offset,
                               [](uint64_t at, const Growth& g) { return at < g.old_end; });
  return past == growth.begin() ? 0 : std::prev(past)->after;
}

// A member Deflated again, as written.
struct Rewritten {
  uint64_t local_header_offset;  // in the old file
  uint64_t packed;
};

}  // namespace

bool WriteMovedZip(archive::ArchiveFile& file, const zip::ZipArchive& zip, uint64_t shift,
                   const std::vector<zip::Entry>& deflate_again, archive::RewritableOutput* out,
                   std::string* problem) {
  Mover mover(file, out, problem);
  if (zip.headers_only())
    return mover.Fail("the archive has no central directory (it is truncated)");
  if (zip.prefix_size() < 0) return mover.Fail("the archive's start is missing");
  // Offsets in the ZIP count from its start, which lies prefix bytes into
  // the file; in the new file everything lies `shift` bytes further, and
  // beyond a member Deflated again by what that changed.
  const int64_t move = static_cast<int64_t>(shift) + zip.prefix_size();
  const char* too_far =
      "the archive is too large to move (an offset would exceed 4 GB without ZIP64)";

  const uint64_t dir_start = zip.directory_offset();
  const uint64_t dir_end = dir_start + zip.directory_size();

  std::vector<zip::Entry> again = deflate_again;
  std::sort(again.begin(), again.end(), [](const zip::Entry& a, const zip::Entry& b) {
    return a.local_header_offset < b.local_header_offset;
  });
  std::vector<Growth> growth;
  std::vector<Rewritten> rewritten;
  uint64_t copied_to = 0;
  int64_t grown = 0;
  for (const zip::Entry& entry : again) {
    const std::string member = entry.name + ": ";
    const uint64_t at = entry.local_header_offset;
    if (at < copied_to || at >= dir_start) return mover.Fail(member + "members overlap");
    if (!mover.Copy(copied_to, at)) return false;
    uint8_t h[zip::kLocalHeaderSize];
    if (!mover.Read(at, h, sizeof h)) return false;
    if (Load32(h) != zip::kLocalHeaderSignature)
      return mover.Fail(member + archive::StatusText(archive::Status::kBadLocalHeader));
    const size_t name_size = Load16(h + 26), extra_size = Load16(h + 28);
    std::vector<uint8_t> name_and_extra(name_size + extra_size);
    if (!mover.Read(at + sizeof h, name_and_extra.data(), name_and_extra.size())) return false;
    std::vector<uint8_t> extra = WithoutZip64(name_and_extra.data() + name_size, extra_size);
    if (!Fits32(entry.uncompressed_size)) return mover.Fail(member + too_far);
    MarkDeflated(h + 4, h + 6, h + 8);
    archive::Store32(h + 14, entry.crc);
    archive::Store32(h + 18, 0);  // the compressed size, once known
    archive::Store32(h + 22, static_cast<uint32_t>(entry.uncompressed_size));
    archive::Store16(h + 28, static_cast<uint16_t>(extra.size()));
    const uint64_t header_at = out->count();
    if (!mover.Write(h, sizeof h) || !mover.Write(name_and_extra.data(), name_size) ||
        !mover.Write(extra.data(), extra.size())) {
      return false;
    }
    const uint64_t data_at = out->count();
    archive::Status status = DeflateMember(file, entry, out);
    if (status == archive::Status::kWriteError) return mover.Fail("write error");
    if (!MemberKept(status)) return mover.Fail(member + archive::StatusText(status));
    const uint64_t packed = out->count() - data_at;
    if (!Fits32(packed)) return mover.Fail(member + too_far);
    uint8_t size_field[4];
    archive::Store32(size_field, static_cast<uint32_t>(packed));
    if (!out->Patch(header_at + 18, size_field, sizeof size_field))
      return mover.Fail("write error");
    // A data descriptor after the old data stays behind as unused bytes.
    const uint64_t old_end =
        std::min(dir_start, at + sizeof h + name_size + extra_size + entry.compressed_size);
    grown += static_cast<int64_t>(out->count() - header_at) - static_cast<int64_t>(old_end - at);
    growth.push_back({old_end, grown});
    rewritten.push_back({at, packed});
    copied_to = old_end;
  }
  if (!mover.Copy(copied_to, dir_start)) return false;

  zip::DirectoryReader reader(zip);
  const uint64_t new_dir_start = out->count();
  std::vector<uint8_t> record;
  for (uint64_t at = dir_start; at < dir_end;) {
    uint8_t h[zip::kCentralHeaderSize];
    zip::Entry entry;
    if (dir_end - at < sizeof h || !mover.Read(at, h, sizeof h) ||
        Load32(h) != zip::kCentralHeaderSignature || !reader.Next(&entry)) {
      return mover.Fail("the central directory is damaged");
    }
    size_t name = Load16(h + 28), extra = Load16(h + 30), comment = Load16(h + 32);
    size_t size = sizeof h + name + extra + comment;
    if (size > dir_end - at) return mover.Fail("the central directory is damaged");
    record.resize(size);
    if (!mover.Read(at, record.data(), size)) return false;
    const int64_t delta = move + GrowthAt(growth, entry.local_header_offset);
    auto found = std::lower_bound(
        rewritten.begin(), rewritten.end(), entry.local_header_offset,
        [](const Rewritten& r, uint64_t offset) { return r.local_header_offset < offset; });
    if (found == rewritten.end() || found->local_header_offset != entry.local_header_offset) {
      if (!Move32(record.data() + 42, delta)) return mover.Fail(too_far);
      MoveZip64Extra(record.data() + sizeof h + name, extra, record.data(), delta);
      if (!mover.Write(record.data(), size)) return false;
    } else {
      const uint64_t offset = entry.local_header_offset + shift + (delta - move);
      if (!Fits32(offset)) return mover.Fail(too_far);
      uint8_t* r = record.data();
      MarkDeflated(r + 6, r + 8, r + 10);
      archive::Store32(r + 20, static_cast<uint32_t>(found->packed));
      archive::Store32(r + 24, static_cast<uint32_t>(entry.uncompressed_size));
      archive::Store32(r + 42, static_cast<uint32_t>(offset));
      std::vector<uint8_t> kept = WithoutZip64(r + sizeof h + name, extra);
      archive::Store16(r + 30, static_cast<uint16_t>(kept.size()));
      if (!mover.Write(r, sizeof h + name) || !mover.Write(kept.data(), kept.size()) ||
          !mover.Write(r + sizeof h + name + extra, comment)) {
        return false;
      }
    }
    at += size;
  }
  const uint64_t new_dir_size = out->count() - new_dir_start;

  // What follows the directory (ZIP64 end record and locator, the end
  // record, the comment) is small: read whole, patched, written. The
  // directory's place and size are written as they now are (the new ZIP
  // starts at the file's start), whatever the old fields said of the old
  // place: a reader then finds it where the old one was found.
  std::vector<uint8_t> tail(static_cast<size_t>(file.Size() - dir_end));
  if (!mover.Read(dir_end, tail.data(), tail.size())) return false;
  const uint64_t end = zip.end_record_offset() - dir_end;
  if (zip.zip64()) {
    const uint64_t record64 = zip.zip64_record_offset() - dir_end;
    archive::Store64(tail.data() + record64 + 40, new_dir_size);
    archive::Store64(tail.data() + record64 + 48, new_dir_start);
    const uint64_t locator = end - zip::kZip64LocatorSize;
    if (Load32(tail.data() + locator) == zip::kZip64LocatorSignature)
      archive::Store64(tail.data() + locator + 8, new_dir_start + new_dir_size + record64);
  }
  for (auto [at, value] : {std::pair<uint64_t, uint64_t>{12, new_dir_size}, {16, new_dir_start}}) {
    if (Load32(tail.data() + end + at) == zip::kZip64Marker32) continue;
    if (!Fits32(value)) return mover.Fail(too_far);
    archive::Store32(tail.data() + end + at, static_cast<uint32_t>(value));
  }
  return mover.Write(tail.data(), tail.size());
}

}  // namespace sfx
