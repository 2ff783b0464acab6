#include "sfx/stub/zip_directory.h"

#include "archive/little_endian.h"
#include "sfx/stub/dos.h"
#include "sfx/stub/dos_name.h"
#include "sfx/stub/workspace.h"
#include "zip/zip_format.h"

namespace sfx {

namespace {

using archive::Load16;
using archive::Load32;

int zip_file;
uint32_t file_size, dir_start, dir_end, next_record;
uint32_t declared_count;  // the low 32 bits of a ZIP64 count
bool count_is_16_bits;
int32_t prefix;  // bytes before the ZIP that its offsets do not count

// A short read counts as failure, so callers can rely on all n bytes being there.
bool ReadAt(uint32_t offset, uint8_t* buffer, uint16_t n) {
  return DosSeek(zip_file, static_cast<int32_t>(offset), 0) == static_cast<int32_t>(offset) &&
         DosRead(zip_file, buffer, n) == n;
}

bool HasSignature(uint32_t offset, uint32_t signature) {
  uint8_t sig[4];
  return ReadAt(offset, sig, 4) && Load32(sig) == signature;
}

// A 64-bit field of a ZIP64 record; false when it is beyond what DOS can hold.
bool Load64Low(const uint8_t* p, uint32_t* value) {
  *value = Load32(p);
  return Load32(p + 4) == 0;
}

// Scans the last 22 + 65535 bytes back from the end, in pieces that fit the
// scratch space, for the end record whose comment ends at the end of the
// file (or, failing that, the last one there is).
bool FindEndRecord(uint32_t size, uint8_t* scratch, uint32_t* end_pos) {
  // A piece plus the 21 bytes of overlap added below comes to 32757 bytes, which fits the 32768 of
  // scratch space.
  constexpr uint16_t kPiece = 32 * 1024 - 32;
  uint32_t tail = zip::kEndOfCentralDirSize + zip::kMaxCommentSize;
  uint32_t tail_start = size > tail ? size - tail : 0;
  uint32_t covered = size;  // positions at or after this were scanned
  bool have_fallback = false;
  while (covered > tail_start) {
    uint32_t start = covered - tail_start > kPiece ? covered - kPiece : tail_start;
    // Reads 21 bytes into the part already scanned, so that a 22-byte record starting just below
    // `covered` is seen whole.
    uint32_t stop = covered + zip::kEndOfCentralDirSize - 1;
    if (stop > size) stop = size;
    uint16_t n = static_cast<uint16_t>(stop - start);
    if (!ReadAt(start, scratch, n)) return false;
    for (int32_t i = static_cast<int32_t>(n) - zip::kEndOfCentralDirSize; i >= 0; --i) {
      uint32_t pos = start + static_cast<uint32_t>(i);
      if (pos >= covered || Load32(scratch + i) != zip::kEndOfCentralDirSignature) continue;
      if (pos + zip::kEndOfCentralDirSize + Load16(scratch + i + 20) == size) {
        *end_pos = pos;
        return true;
      }
      // The scan runs backwards, so the first record met is the last in the file; later finds must
      // not replace it.
      if (!have_fallback) {
        have_fallback = true;
        *end_pos = pos;
      }
    }
    covered = start;
  }
  return have_fallback;
}

}  // namespace

OpenResult OpenZip(int handle, uint8_t* scratch) {
  zip_file = handle;
  int32_t size = DosSeek(handle, 0, 2);
  if (size < 0) return OpenResult::kReadFailed;
  file_size = static_cast<uint32_t>(size);
  uint32_t end_pos;
  if (static_cast<uint32_t>(size) < zip::kEndOfCentralDirSize ||
      !FindEndRecord(static_cast<uint32_t>(size), scratch, &end_pos)) {
    return OpenResult::kNotZip;
  }
  uint8_t record[zip::kZip64EndOfCentralDirSize];
  if (!ReadAt(end_pos, record, zip::kEndOfCentralDirSize)) return OpenResult::kReadFailed;
  uint32_t dir_size = Load32(record + 12);
  uint32_t dir_offset = Load32(record + 16);
  declared_count = Load16(record + 10);
  count_is_16_bits = true;
  dir_end = end_pos;

  uint8_t locator[zip::kZip64LocatorSize];
  if (end_pos >= zip::kZip64LocatorSize + zip::kZip64EndOfCentralDirSize &&
      ReadAt(end_pos - zip::kZip64LocatorSize, locator, sizeof locator) &&
      Load32(locator) == zip::kZip64LocatorSignature) {
    // The ZIP64 end record lies just before its locator, or where the
    // locator says (when the ZIP's offsets were not moved).
    uint32_t candidates[2] = {end_pos - zip::kZip64LocatorSize - zip::kZip64EndOfCentralDirSize, 0};
    if (!Load64Low(locator + 8, &candidates[1])) return OpenResult::kTooLarge;
    bool found = false;
    for (uint32_t at : candidates) {
      if (ReadAt(at, record, sizeof record) &&
          Load32(record) == zip::kZip64EndOfCentralDirSignature) {
        dir_end = at;
        found = true;
        break;
      }
    }
    if (!found) return OpenResult::kBadDirectory;
    declared_count = Load32(record + 32);
    count_is_16_bits = false;
    if (!Load64Low(record + 40, &dir_size) || !Load64Low(record + 48, &dir_offset)) {
      return OpenResult::kTooLarge;
    }
  }
  if (dir_size > dir_end) return OpenResult::kBadDirectory;
  dir_start = dir_end - dir_size;
  prefix = static_cast<int32_t>(dir_start - dir_offset);
  if (dir_size != 0 && !HasSignature(dir_start, zip::kCentralHeaderSignature)) {
    // Bytes between the directory and the end record: trust the offset.
    if (dir_offset >= dir_end || !HasSignature(dir_offset, zip::kCentralHeaderSignature)) {
      return OpenResult::kBadDirectory;
    }
    dir_start = dir_offset;
    dir_end = dir_offset + dir_size;
    prefix = 0;
  }
  RewindDirectory();
  return OpenResult::kOk;
}

void RewindDirectory() { next_record = dir_start; }
uint32_t DirectoryPosition() { return next_record; }
void SetDirectoryPosition(uint32_t at) { next_record = at; }

bool CountAgrees(uint32_t count) {
  return (count_is_16_bits ? count & 0xFFFF : count) == declared_count;
}

// Advances next_record only on success, so another call after a damaged record meets the same
// record again. Bytes may already have been fed to `name` by the time damage is found.
bool NextMember(Member* m, LastPart* name, bool* damaged) {
  *damaged = false;
  if (next_record >= dir_end) return false;
  uint8_t h[zip::kCentralHeaderSize];
  // next_record is below dir_end here, so the subtraction cannot wrap.
  if (dir_end - next_record < sizeof h || !ReadAt(next_record, h, sizeof h) ||
      Load32(h) != zip::kCentralHeaderSignature) {
    *damaged = true;
    return false;
  }
  uint16_t name_size = Load16(h + 28), extra_size = Load16(h + 30), comment_size = Load16(h + 32);
  uint32_t record_end = next_record + sizeof h + name_size + extra_size + comment_size;
  if (record_end > dir_end) {
    *damaged = true;
    return false;
  }
  m->flags = Load16(h + 8);
  m->method = Load16(h + 10);
  m->time = Load16(h + 12);
  m->date = Load16(h + 14);
  m->crc = Load32(h + 16);
  m->packed = Load32(h + 20);
  m->size = Load32(h + 24);
  m->local_offset = Load32(h + 42);
  uint8_t host = h[5];
  uint32_t attributes = Load32(h + 38);
  // Unix hosts keep the file mode in the upper 16 bits, whose top four bits give the type: mode
  // 0x41ED masked with 0xF000 is 0x4000, a directory.
  m->is_directory = (host == zip::kHostUnix) ? ((attributes >> 16) & 0xF000) == 0x4000
                                             : (attributes & zip::kDosAttrDirectory) != 0;

  // The name, a piece at a time, and then the ZIP64 extra field for any
  // field that says it is there.
  name->Start();
  uint8_t piece[64];
  uint32_t at = next_record + sizeof h;
  uint8_t last_byte = 0;
  for (uint16_t left = name_size; left != 0;) {
    uint16_t n = left < sizeof piece ? left : sizeof piece;
    if (!ReadAt(at, piece, n)) {
      *damaged = true;
      return false;
    }
    name->Feed(piece, n, (m->flags & zip::kFlagUtf8) != 0);
    last_byte = piece[n - 1];
    at += n;
    left = static_cast<uint16_t>(left - n);
  }
  name->Finish();
  // A trailing slash or backslash makes the member a directory whatever its attributes say.
  if (last_byte == '/' || last_byte == '\\') m->is_directory = true;

  bool need_size = m->size == zip::kZip64Marker32, need_packed = m->packed == zip::kZip64Marker32,
       need_offset = m->local_offset == zip::kZip64Marker32;
  uint32_t extra_end = at + extra_size;
  // Each extra field is a 2-byte id and a 2-byte length, then that many bytes. The walk ends early
  // once nothing is needed, so most members cost no extra reads.
  while ((need_size || need_packed || need_offset) && at + 4 <= extra_end) {
    uint8_t field[4 + 24];
    if (!ReadAt(at, field, 4)) break;
    uint16_t id = Load16(field), n = Load16(field + 2);
    if (id == zip::kExtraZip64) {
      uint16_t got = n < 24 ? n : 24;
      if (!ReadAt(at + 4, field + 4, got)) break;
      const uint8_t* p = field + 4;
      const uint8_t* stop = p + got;
      bool fits = true;
      // The ZIP64 field holds values only for the header fields that carry the marker, in a fixed
      // order, so p advances only when one is taken. If only packed is marked, the first 8 bytes
      // are the packed size.
      auto take = [&](bool* need, uint32_t* value) {
        if (*need && p + 8 <= stop) {
          fits = fits && Load64Low(p, value);
          p += 8;
          *need = false;
        }
      };
      take(&need_size, &m->size);
      take(&need_packed, &m->packed);
      take(&need_offset, &m->local_offset);
      if (!fits) {
        *damaged = true;  // a member larger than DOS can hold
        return false;
      }
      break;
    }
    at += 4 + n;
  }
  // The unsigned addition wraps, so a negative prefix also gives the right offset.
  m->local_offset += static_cast<uint32_t>(prefix);
  next_record = record_end;
  return true;
}

bool SeekToData(const Member& m) {
  uint8_t h[zip::kLocalHeaderSize];
  if (!ReadAt(m.local_offset, h, sizeof h) || Load32(h) != zip::kLocalHeaderSignature) return false;
  // The lengths come from the local header because its extra field can differ in size from the one
  // in the directory.
  uint32_t data = m.local_offset + sizeof h + Load16(h + 26) + Load16(h + 28);
  return DosSeek(zip_file, static_cast<int32_t>(data), 0) == static_cast<int32_t>(data);
}

namespace {

uint16_t spans_noted;
bool spans_in_order, spans_dropped;
constexpr uint16_t kMaxSpans = sizeof work.spans / sizeof work.spans[0];

}  // namespace

void StartLayout() {
  spans_noted = 0;
  spans_in_order = true;
  spans_dropped = false;
}

// A member's bytes: its local header, name, extra field and data, cut at the
// end of the file; only the header's 30 bytes when it is not there.
void NoteLayout(const Member& m) {
  uint32_t start = m.local_offset, end = start + zip::kLocalHeaderSize;
  uint8_t h[zip::kLocalHeaderSize];
  if (ReadAt(start, h, sizeof h) && Load32(h) == zip::kLocalHeaderSignature) {
    end += Load16(h + 26) + Load16(h + 28);
    end = file_size - end < m.packed || end > file_size ? file_size : end + m.packed;
  }
  if (spans_noted != 0 && start < work.spans[spans_noted - 1].end) spans_in_order = false;
  if (spans_noted == kMaxSpans) {
    // In order so far, only the last one is needed again.
    spans_dropped = true;
    if (!spans_in_order) return;
    work.spans[0] = work.spans[kMaxSpans - 1];
    spans_noted = 1;
  }
  work.spans[spans_noted++] = {start, end};
}

Layout JudgeLayout() {
  if (spans_in_order) return Layout::kApart;
  if (spans_dropped) return Layout::kTooManyToSort;
  // Out of order: each pair (at most 4096 members, so no sort is needed).
  const Workspace::Span* spans = work.spans;
  for (uint16_t i = 1; i < spans_noted; ++i) {
    for (uint16_t j = 0; j < i; ++j) {
      if (spans[i].start < spans[j].end && spans[j].start < spans[i].end) {
        return Layout::kOverlapping;
      }
    }
  }
  return Layout::kApart;
}

}  // namespace sfx
