// A small ZIP writer for tests: crafted members (any method number, any
// bytes as their data), bytes before the ZIP, comments, ZIP64 records, and
// a bit writer for hand-made compressed streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zip_test {

uint32_t Crc32(const std::string& bytes);

struct TestMember {
  std::string name;
  uint16_t method = 0;
  uint16_t flags = 0;
  std::string data;  // as stored in the archive (compressed)
  uint64_t uncompressed_size = 0;
  uint32_t crc = 0;
  uint16_t version_made_by = 20;  // MS-DOS, 2.0
  uint32_t external_attributes = 0;
  uint16_t dos_time = (14 << 11) | (21 << 5);                // 14:21:00
  uint16_t dos_date = ((2012 - 1980) << 9) | (9 << 5) | 19;  // 2012-09-19
  bool zip64 = false;  // sizes and offset as all ones plus the ZIP64 extra field
  // Flag bit 3: zeros in the local header, a data descriptor after the data.
  bool descriptor = false;
  // When set, the member has no local header and data of its own: its
  // directory record points at this offset in the ZIP (a hostile
  // directory: into another member, or at it).
  int64_t local_header_at = -1;

  // A stored member holding `content`.
  static TestMember Stored(const std::string& name, const std::string& content);
  // A member of `method` whose data is `packed`, decoding to `content`.
  static TestMember Packed(const std::string& name, uint16_t method, uint16_t flags,
                           const std::string& packed, const std::string& content);
  // A Unix symbolic link to `target`.
  static TestMember Symlink(const std::string& name, const std::string& target);
};

struct ArchiveOptions {
  std::string prefix;  // bytes before the ZIP (a self-extractor's stub)
  bool offsets_include_prefix = false;
  std::string comment;
  bool zip64_end = false;  // ZIP64 end record and locator
  // The directory's records in this order of the members (all of them
  // once); empty for the order given.
  std::vector<size_t> directory_order;
};

std::string BuildZip(const std::vector<TestMember>& members, const ArchiveOptions& options = {});

// Bits packed least significant first, as the ZIP methods pack them.
class BitWriter {
 public:
  // The low `n` bits of `value`, lowest first.
  void Bits(uint32_t value, int n);
  // A prefix code of `n` bits, most significant bit first.
  void Code(uint32_t code, int n);
  void Byte(uint8_t b) { Bits(b, 8); }
  std::string Finish();  // pads the last byte with zeros

 private:
  std::string bytes_;
  uint32_t pending_ = 0;
  int count_ = 0;
};

}  // namespace zip_test
