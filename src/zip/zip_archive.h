// A ZIP archive opened for reading: its end records found, the start of
// its central directory placed, and its members served one at a time from
// the directory, so that an archive of any number of members is read in
// bounded memory.
//
// Offsets in the archive count from the start of the ZIP, which is not the
// start of the file when other bytes come first (a self-extracting
// program). The reader finds out how many by comparing where the central
// directory is with where the end record says it is, and moves every
// offset by that much.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive/member_input.h"
#include "archive/status.h"

namespace zip {

constexpr uint64_t kNotInTheFile = UINT64_MAX;

// One member, as its central-directory record describes it.
struct Entry {
  uint16_t version_made_by = 0;
  uint16_t version_needed = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint32_t crc = 0;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  // In the file, the prefix already added; kNotInTheFile when it lies
  // before the file's start (the file's start is missing).
  uint64_t local_header_offset = 0;
  uint32_t external_attributes = 0;
  // The name in code page 437: as stored, or converted from UTF-8 when the
  // member says its name is UTF-8.
  std::string name;

  bool encrypted() const;
  bool is_directory() const;
  bool is_symlink() const;
  // Neither a directory nor a link: the bytes of a file. A FIFO's or a
  // device's mode (a ZIP made from a pipe) is served as a file's bytes too,
  // since PKUNZIP never makes FIFOs or devices.
  bool is_plain_file() const;
};

class ZipArchive {
 public:
  // Finds the end records of the ZIP in `file`, which must outlive this
  // object. kNotZip when there are none (and no member at the start of the
  // file), kBadDirectory when they describe a directory the file cannot
  // hold.
  archive::Status Open(archive::ArchiveFile* file);

  // No end record was found: members come from their local headers.
  bool headers_only() const { return headers_only_; }

  archive::ArchiveFile& file() const { return *file_; }
  // The member count the end record declares (mod 65536 without ZIP64).
  uint64_t declared_count() const { return declared_count_; }
  bool zip64() const { return zip64_; }
  // The end record names a disk other than the first: this is the last part
  // of an archive split over several disks or files, and most members lie
  // in the parts before it.
  bool split() const { return split_; }
  // The archive comment, CP437 bytes as stored (cut where the file ends).
  const std::string& comment() const { return comment_; }
  // Bytes before the start of the ZIP (negative when its start is missing).
  int64_t prefix_size() const { return prefix_; }
  uint64_t directory_offset() const { return directory_offset_; }
  uint64_t directory_size() const { return directory_size_; }
  // Where the end record lies in the file, and the ZIP64 end record (only
  // when zip64()): a writer that moves the ZIP patches their offsets.
  uint64_t end_record_offset() const { return end_record_offset_; }
  uint64_t zip64_record_offset() const { return zip64_record_offset_; }

 private:
  archive::ArchiveFile* file_ = nullptr;
  bool headers_only_ = false;
  uint64_t declared_count_ = 0;
  bool zip64_ = false;
  bool split_ = false;
  std::string comment_;
  int64_t prefix_ = 0;
  uint64_t directory_offset_ = 0;  // in the file
  uint64_t directory_size_ = 0;
  uint64_t end_record_offset_ = 0;
  uint64_t zip64_record_offset_ = 0;
};

// Walks the central directory of an open archive.
class DirectoryReader {
 public:
  explicit DirectoryReader(const ZipArchive& archive);

  // Fills *entry with the next member; false at the end of the directory
  // or where it is damaged (status() tells which).
  bool Next(Entry* entry);
  // kOk after a clean end; kBadDirectory when a record was damaged or the
  // count differs from the declared one; kTruncated after a walk of the
  // local headers; kReadError.
  archive::Status status() const { return status_; }
  uint64_t count() const { return count_; }

 private:
  bool Fail(archive::Status status);
  bool NextLocal(Entry* entry);

  const ZipArchive& archive_;
  std::unique_ptr<archive::MemberInput> input_;
  uint64_t left_;            // directory bytes not yet read
  uint64_t next_local_ = 0;  // the next local header, when walking them
  uint64_t count_ = 0;
  archive::Status status_ = archive::Status::kOk;
  bool done_ = false;
  std::vector<uint8_t> extra_;
};

}  // namespace zip
