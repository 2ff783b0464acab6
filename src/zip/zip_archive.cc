#include "zip/zip_archive.h"

#include <vector>

#include "archive/cp437.h"
#include "archive/little_endian.h"
#include "zip/zip_format.h"

namespace zip {

// Method kAes counts as encrypted even when neither flag is set.
bool Entry::encrypted() const {
  return (flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0 || method == kAes;
}

// A trailing slash or backslash decides first, whichever system wrote the entry. Otherwise the
// high byte of version_made_by selects the half of external_attributes to use: the Unix mode in
// the upper 16 bits, or the DOS attributes in the lower ones. Unix attributes of 0x41ED0000, for
// example, shift down to 0x41ED, whose type bits 0x4000 mean a directory.
bool Entry::is_directory() const {
  if (!name.empty() && (name.back() == '/' || name.back() == '\\')) return true;
  if ((version_made_by >> 8) == kHostUnix)
    return ((external_attributes >> 16) & kUnixTypeMask) == kUnixDirectory;
  return (external_attributes & kDosAttrDirectory) != 0;
}

bool Entry::is_symlink() const {
  return (version_made_by >> 8) == kHostUnix &&
         ((external_attributes >> 16) & kUnixTypeMask) == kUnixLink;
}

bool Entry::is_plain_file() const { return !is_directory() && !is_symlink(); }

namespace {

// The ZIP64 end record, as its locator just before the end record finds it.
struct Zip64End {
  bool locator_found = false;
  uint64_t record_pos = 0;
  uint32_t this_disk = 0;
  uint32_t directory_disk = 0;
  uint64_t count = 0;
  uint64_t directory_size = 0;
  uint64_t directory_offset = 0;
};

// False when no locator sits before the end record at `end_pos`, or when
// no ZIP64 end record is found through it (just before the locator, or
// where it points).
bool FindZip64End(archive::ArchiveFile& file, uint64_t end_pos, Zip64End* found) {
  if (end_pos < kZip64LocatorSize) return false;
  uint8_t locator[kZip64LocatorSize];
  uint64_t locator_pos = end_pos - kZip64LocatorSize;
  if (archive::ReadExactly(file, locator_pos, locator, sizeof locator) != archive::Status::kOk ||
      archive::Load32(locator) != kZip64LocatorSignature) {
    return false;
  }
  found->locator_found = true;
  uint8_t record[kZip64EndOfCentralDirSize];
  uint64_t candidates[2] = {locator_pos >= kZip64EndOfCentralDirSize
                                ? locator_pos - kZip64EndOfCentralDirSize
                                : UINT64_MAX,
                            archive::Load64(locator + 8)};
  for (uint64_t candidate : candidates) {
    if (candidate == UINT64_MAX || candidate > locator_pos) continue;
    if (archive::ReadExactly(file, candidate, record, sizeof record) == archive::Status::kOk &&
        archive::Load32(record) == kZip64EndOfCentralDirSignature) {
      found->record_pos = candidate;
      found->this_disk = archive::Load32(record + 16);
      found->directory_disk = archive::Load32(record + 20);
      found->count = archive::Load64(record + 32);
      found->directory_size = archive::Load64(record + 40);
      found->directory_offset = archive::Load64(record + 48);
      return true;
    }
  }
  return false;
}

bool CentralHeaderAt(archive::ArchiveFile& file, uint64_t pos) {
  uint8_t sig[4];
  return archive::ReadExactly(file, pos, sig, 4) == archive::Status::kOk &&
         archive::Load32(sig) == kCentralHeaderSignature;
}

// Whether a directory record starts where the ZIP64 end record places the
// directory: just before itself, or at the offset it gives.
bool LeadsToDirectory(archive::ArchiveFile& file, const Zip64End& zip64) {
  if (zip64.directory_size == 0) return zip64.count == 0;
  if (zip64.directory_size <= zip64.record_pos &&
      CentralHeaderAt(file, zip64.record_pos - zip64.directory_size))
    return true;
  return zip64.directory_offset < zip64.record_pos && CentralHeaderAt(file, zip64.directory_offset);
}

}  // namespace

archive::Status ZipArchive::Open(archive::ArchiveFile* file) {
  file_ = file;
  const uint64_t size = file->Size();
  if (size < kEndOfCentralDirSize) return archive::Status::kNotZip;

  // The end record lies in the last 22 + 65535 bytes.
  uint64_t tail_size =
      size < kEndOfCentralDirSize + kMaxCommentSize ? size : kEndOfCentralDirSize + kMaxCommentSize;
  uint64_t tail_start = size - tail_size;
  std::vector<uint8_t> tail(tail_size);
  archive::Status status = archive::ReadExactly(*file, tail_start, tail.data(), tail.size());
  if (status != archive::Status::kOk)
    return status == archive::Status::kTruncated ? archive::Status::kReadError : status;

  // Scanning back from the end, the first record whose comment ends exactly
  // at the end of the file wins; failing that, the last record of all (a
  // file cut inside its comment).
  int64_t found = -1, fallback = -1;
  for (int64_t pos = static_cast<int64_t>(tail_size) - kEndOfCentralDirSize; pos >= 0; --pos) {
    const uint8_t* p = tail.data() + pos;
    if (archive::Load32(p) != kEndOfCentralDirSignature) continue;
    if (fallback < 0) fallback = pos;
    if (static_cast<uint64_t>(pos) + kEndOfCentralDirSize + archive::Load16(p + 20) == tail_size) {
      found = pos;
      break;
    }
  }
  if (found < 0) found = fallback;
  if (found < 0) {
    uint8_t sig[4];
    if (archive::ReadExactly(*file, 0, sig, 4) == archive::Status::kOk &&
        archive::Load32(sig) == kLocalHeaderSignature) {
      headers_only_ = true;
      return archive::Status::kOk;
    }
    return archive::Status::kNotZip;
  }

  const uint8_t* end = tail.data() + found;
  const uint64_t end_pos = tail_start + static_cast<uint64_t>(found);
  uint64_t comment_size = archive::Load16(end + 20);
  uint64_t available = tail_size - static_cast<uint64_t>(found) - kEndOfCentralDirSize;
  if (comment_size > available) comment_size = available;
  comment_.assign(reinterpret_cast<const char*>(end + kEndOfCentralDirSize), comment_size);

  declared_count_ = archive::Load16(end + 10);
  uint64_t dir_size = archive::Load32(end + 12);
  uint64_t dir_offset = archive::Load32(end + 16);
  uint64_t dir_end = end_pos;  // the directory ends where the next record starts
  end_record_offset_ = end_pos;
  uint32_t this_disk = archive::Load16(end + 4), directory_disk = archive::Load16(end + 6);
  // A field of all ones sends the reader to the ZIP64 records.
  const bool asks_for_zip64 = this_disk == kZip64Marker16 || directory_disk == kZip64Marker16 ||
                              archive::Load16(end + 8) == kZip64Marker16 ||
                              declared_count_ == kZip64Marker16 || dir_size == kZip64Marker32 ||
                              dir_offset == kZip64Marker32;

  Zip64End zip64;
  if (FindZip64End(*file, end_pos, &zip64)) {
    // The bytes before the end record can hold the locator's signature by
    // chance (the end of the last member's name): without a field that
    // asks for them, the ZIP64 records count only where they lead to a
    // directory.
    if (asks_for_zip64 || LeadsToDirectory(*file, zip64)) {
      zip64_ = true;
      declared_count_ = zip64.count;
      dir_size = zip64.directory_size;
      dir_offset = zip64.directory_offset;
      dir_end = zip64.record_pos;
      zip64_record_offset_ = zip64.record_pos;
      this_disk = zip64.this_disk;
      directory_disk = zip64.directory_disk;
    }
  } else if (asks_for_zip64 && zip64.locator_found) {
    return archive::Status::kBadDirectory;
  }
  // The last part of an archive split over several disks (or files) holds
  // the directory; the members it names lie mostly in the other parts.
  split_ = this_disk != 0 || directory_disk != 0;

  if (dir_size > dir_end) return archive::Status::kBadDirectory;
  uint64_t actual = dir_end - dir_size;
  directory_size_ = dir_size;
  if (dir_size == 0) {
    directory_offset_ = actual;
    prefix_ = static_cast<int64_t>(actual) - static_cast<int64_t>(dir_offset);
    return archive::Status::kOk;
  }
  uint8_t sig[4];
  if (archive::ReadExactly(*file, actual, sig, 4) == archive::Status::kOk &&
      archive::Load32(sig) == kCentralHeaderSignature) {
    directory_offset_ = actual;
    prefix_ = static_cast<int64_t>(actual) - static_cast<int64_t>(dir_offset);
    return archive::Status::kOk;
  }
  // Bytes between the directory and the end record: trust the offset.
  if (dir_offset < dir_end && dir_size <= dir_end - dir_offset &&
      archive::ReadExactly(*file, dir_offset, sig, 4) == archive::Status::kOk &&
      archive::Load32(sig) == kCentralHeaderSignature) {
    directory_offset_ = dir_offset;
    prefix_ = 0;
    return archive::Status::kOk;
  }
  return archive::Status::kBadDirectory;
}

// Needs an archive whose Open succeeded. left_ starts as the directory's size and shrinks by a
// whole record per entry, so the bytes decide where the directory ends, and the declared count is
// only compared afterwards.
DirectoryReader::DirectoryReader(const ZipArchive& archive)
    : archive_(archive),
      input_(std::make_unique<archive::MemberInput>(archive.file(), archive.directory_offset(),
                                                    archive.directory_size())),
      left_(archive.directory_size()) {}

// Makes the failure final: with done_ set, later calls of Next return false and leave status_ as
// it is. The false result lets callers write "return Fail(...)".
bool DirectoryReader::Fail(archive::Status status) {
  status_ = status;
  done_ = true;
  return false;
}

namespace {

// Reads the ZIP64 extra field's sizes into *size and *packed where their
// 32-bit fields said to; `offset` likewise when not null.
void ApplyZip64Extra(const std::vector<uint8_t>& extra, uint64_t* size, uint64_t* packed,
                     uint64_t* offset) {
  // All three needs are settled before a value is replaced. With a size of all ones and a packed
  // size of 500, the field's first 8 bytes go to the size and 500 stays.
  bool need_size = *size == kZip64Marker32;
  bool need_packed = *packed == kZip64Marker32;
  bool need_offset = offset != nullptr && *offset == kZip64Marker32;
  // The extra field is a chain of blocks, each a 2-byte id, a 2-byte length and that many bytes;
  // fewer than 4 bytes left over end the walk.
  for (size_t i = 0; i + 4 <= extra.size();) {
    uint16_t id = archive::Load16(&extra[i]);
    size_t n = archive::Load16(&extra[i + 2]);
    size_t at = i + 4, stop = at + n;
    // A block that claims to reach past the end stops the walk, and values not yet replaced stay
    // as they were.
    if (stop > extra.size()) break;
    if (id == kExtraZip64) {
      // The field holds, in this order, those values whose 32-bit field is
      // all ones.
      auto take = [&](bool* need, uint64_t* value) {
        // A value that does not fit into the block is left alone and `at` does not move.
        if (!*need || at + 8 > stop) return;
        *value = archive::Load64(&extra[at]);
        at += 8;
        *need = false;
      };
      take(&need_size, size);
      take(&need_packed, packed);
      take(&need_offset, offset);
    }
    i = stop;
  }
  // Without the field a value of all ones is taken as written: writers
  // that never needed ZIP64 can hit it by chance.
}

// The run of fields that a local header (from its byte 4) and a central
// header (from its byte 6) hold alike: "version needed to extract" through
// the uncompressed size.
void LoadSharedFields(const uint8_t* p, Entry* entry) {
  entry->version_needed = archive::Load16(p);
  entry->flags = archive::Load16(p + 2);
  entry->method = archive::Load16(p + 4);
  entry->dos_time = archive::Load16(p + 6);
  entry->dos_date = archive::Load16(p + 8);
  entry->crc = archive::Load32(p + 10);
  entry->compressed_size = archive::Load32(p + 14);
  entry->uncompressed_size = archive::Load32(p + 18);
}

}  // namespace

// Every walk ends in Fail(kTruncated), even after the last whole member, because without a
// directory nothing confirms that the list is complete.
bool DirectoryReader::NextLocal(Entry* entry) {
  archive::ArchiveFile& file = archive_.file();
  uint8_t h[kLocalHeaderSize];
  if (archive::ReadExactly(file, next_local_, h, sizeof h) != archive::Status::kOk ||
      archive::Load32(h) != kLocalHeaderSignature) {
    return Fail(archive::Status::kTruncated);
  }
  *entry = Entry();
  LoadSharedFields(h + 4, entry);
  uint32_t name_size = archive::Load16(h + 26), extra_size = archive::Load16(h + 28);
  std::string name(name_size, '\0');
  extra_.resize(extra_size);
  uint64_t at = next_local_ + kLocalHeaderSize;
  if (archive::ReadExactly(file, at, reinterpret_cast<uint8_t*>(name.data()), name_size) !=
          archive::Status::kOk ||
      archive::ReadExactly(file, at + name_size, extra_.data(), extra_size) !=
          archive::Status::kOk) {
    return Fail(archive::Status::kTruncated);
  }
  // A local header has no field for its own offset, hence the null.
  ApplyZip64Extra(extra_, &entry->uncompressed_size, &entry->compressed_size, nullptr);
  // With a data descriptor the sizes may be known only after the data,
  // and then nothing tells where the next member starts.
  if ((entry->flags & kFlagDataDescriptor) && entry->compressed_size == 0 && entry->crc == 0) {
    return Fail(archive::Status::kTruncated);
  }
  entry->local_header_offset = next_local_;
  entry->name = (entry->flags & kFlagUtf8) ? archive::Utf8ToCp437(name) : std::move(name);
  // A 30-byte header at 0 with an 8-byte name, no extra field and 100 bytes of data puts the next
  // position at 138.
  next_local_ = at + name_size + extra_size + entry->compressed_size;
  if (entry->flags & kFlagDataDescriptor) {
    uint8_t sig[4];
    bool signed_descriptor =
        archive::ReadExactly(file, next_local_, sig, 4) == archive::Status::kOk &&
        archive::Load32(sig) == kDataDescriptorSignature;
    // The descriptor's signature is optional: 138 becomes 154 with it and 150 without.
    next_local_ += (signed_descriptor ? 4 : 0) + 12;
  }
  ++count_;
  return true;
}

bool DirectoryReader::Next(Entry* entry) {
  if (done_) return false;
  if (archive_.headers_only()) return NextLocal(entry);
  if (left_ == 0) {
    done_ = true;
    uint64_t declared = archive_.declared_count();
    bool counts_agree = archive_.zip64() ? count_ == declared : (count_ & 0xffff) == declared;
    if (!counts_agree) status_ = archive::Status::kBadDirectory;
    return false;
  }
  uint8_t h[kCentralHeaderSize];
  if (left_ < kCentralHeaderSize) return Fail(archive::Status::kBadDirectory);
  if (input_->ReadInto(h, sizeof h) != sizeof h) {
    return Fail(input_->status() != archive::Status::kOk ? input_->status()
                                                         : archive::Status::kBadDirectory);
  }
  if (archive::Load32(h) != kCentralHeaderSignature) return Fail(archive::Status::kBadDirectory);
  uint32_t name_size = archive::Load16(h + 28), extra_size = archive::Load16(h + 30),
           comment_size = archive::Load16(h + 32);
  uint64_t record_size = kCentralHeaderSize + name_size + extra_size + comment_size;
  if (record_size > left_) return Fail(archive::Status::kBadDirectory);

  entry->version_made_by = archive::Load16(h + 4);
  LoadSharedFields(h + 6, entry);
  entry->external_attributes = archive::Load32(h + 38);
  uint64_t offset = archive::Load32(h + 42);

  std::string name(name_size, '\0');
  extra_.resize(extra_size);
  if (input_->ReadInto(reinterpret_cast<uint8_t*>(name.data()), name_size) != name_size ||
      input_->ReadInto(extra_.data(), extra_size) != extra_size ||
      input_->ReadInto(nullptr, comment_size) != comment_size) {
    return Fail(input_->status() != archive::Status::kOk ? input_->status()
                                                         : archive::Status::kBadDirectory);
  }
  left_ -= record_size;

  ApplyZip64Extra(extra_, &entry->uncompressed_size, &entry->compressed_size, &offset);
  const int64_t prefix = archive_.prefix_size();
  // With the start of the file missing (negative prefix), a member that
  // began there is not in the file at all.
  entry->local_header_offset = prefix < 0 && offset < static_cast<uint64_t>(-prefix)
                                   ? kNotInTheFile
                                   : offset + static_cast<uint64_t>(prefix);
  entry->name = (entry->flags & kFlagUtf8) ? archive::Utf8ToCp437(name) : std::move(name);
  ++count_;
  return true;
}

}  // namespace zip
