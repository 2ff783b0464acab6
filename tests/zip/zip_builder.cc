/*
 * Lays out an archive in one growing string: prefix, local headers with their data, directory,
 * optional ZIP64 end records, end record and comment. Directory records are built alongside the
 * members, because they need each header's offset, but are held back until the last member is
 * written. Fields of a member are written as given, without checking them against its data, so a
 * test can describe an inconsistent archive. The bit writer is independent of this and produces
 * bytes that can serve as a member's data.
 */
#include "zip_builder.h"

#include <zlib.h>

#include "archive/little_endian.h"

namespace zip_test {

namespace {

void Put16(std::string* s, uint16_t v) {
  uint8_t b[2];
  archive::Store16(b, v);
  s->append(reinterpret_cast<char*>(b), 2);
}
void Put32(std::string* s, uint32_t v) {
  uint8_t b[4];
  archive::Store32(b, v);
  s->append(reinterpret_cast<char*>(b), 4);
}
void Put64(std::string* s, uint64_t v) {
  uint8_t b[8];
  archive::Store64(b, v);
  s->append(reinterpret_cast<char*>(b), 8);
}

}  // namespace

uint32_t Crc32(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

TestMember TestMember::Stored(const std::string& name, const std::string& content) {
  return Packed(name, 0, 0, content, content);
}

// Size and CRC come from the decoded content, while `packed` is stored as is; the packed size is
// taken from the data when the archive is built.
TestMember TestMember::Packed(const std::string& name, uint16_t method, uint16_t flags,
                              const std::string& packed, const std::string& content) {
  TestMember m;
  m.name = name;
  m.method = method;
  m.flags = flags;
  m.data = packed;
  m.uncompressed_size = content.size();
  m.crc = Crc32(content);
  return m;
}

TestMember TestMember::Symlink(const std::string& name, const std::string& target) {
  TestMember m = Stored(name, target);
  // The high byte 3 marks the host as Unix, so readers take the upper half of the external
  // attributes as a file mode. Octal 0120777 is a symbolic link with all permissions, giving
  // 0xA1FF0000 after the shift.
  m.version_made_by = (3 << 8) | 30;
  m.external_attributes = 0120777u << 16;
  return m;
}

std::string BuildZip(const std::vector<TestMember>& members, const ArchiveOptions& options) {
  std::string out = options.prefix;
  // Subtracted from positions in `out` to get recorded offsets. With a 100-byte prefix the first
  // header sits at 100 and is recorded as 0, or as 100 when offsets include the prefix.
  const uint64_t base = options.offsets_include_prefix ? 0 : options.prefix.size();
  std::vector<std::string> records;
  for (const TestMember& m : members) {
    std::string record;
    // Taken before anything is appended for this member, while the end of `out` is still where its
    // header will start.
    uint64_t offset =
        m.local_header_at >= 0 ? static_cast<uint64_t>(m.local_header_at) : out.size() - base;
    std::string extra;
    if (m.zip64) {
      Put16(&extra, 0x0001);
      // 24 is the length of the three 8-byte values that follow; their order is fixed by the
      // format.
      Put16(&extra, 24);
      Put64(&extra, m.uncompressed_size);
      Put64(&extra, m.data.size());
      Put64(&extra, offset);
    }
    uint32_t size32 = m.zip64 ? 0xffffffff : static_cast<uint32_t>(m.uncompressed_size);
    uint32_t packed32 = m.zip64 ? 0xffffffff : static_cast<uint32_t>(m.data.size());
    uint32_t offset32 = m.zip64 ? 0xffffffff : static_cast<uint32_t>(offset);

    uint16_t flags = m.descriptor ? static_cast<uint16_t>(m.flags | 8) : m.flags;
    std::string unused;  // the local header and data of a member that points elsewhere
    // Writing to the scratch string leaves `out` at its length, so later members' offsets do not
    // shift.
    std::string& local = m.local_header_at >= 0 ? unused : out;
    Put32(&local, 0x04034b50);
    Put16(&local, m.zip64 ? 45 : 20);
    Put16(&local, flags);
    Put16(&local, m.method);
    Put16(&local, m.dos_time);
    Put16(&local, m.dos_date);
    Put32(&local, m.descriptor ? 0 : m.crc);
    Put32(&local, m.descriptor ? 0 : packed32);
    Put32(&local, m.descriptor ? 0 : size32);
    Put16(&local, static_cast<uint16_t>(m.name.size()));
    Put16(&local, 0);
    local += m.name;
    local += m.data;
    if (m.descriptor) {
      Put32(&local, 0x08074b50);
      Put32(&local, m.crc);
      Put32(&local, packed32);
      Put32(&local, size32);
    }

    Put32(&record, 0x02014b50);
    Put16(&record, m.version_made_by);
    Put16(&record, m.zip64 ? 45 : 20);
    Put16(&record, flags);
    Put16(&record, m.method);
    Put16(&record, m.dos_time);
    Put16(&record, m.dos_date);
    // The directory carries the real CRC even when the local header holds zeros and a descriptor
    // follows the data.
    Put32(&record, m.crc);
    Put32(&record, packed32);
    Put32(&record, size32);
    Put16(&record, static_cast<uint16_t>(m.name.size()));
    Put16(&record, static_cast<uint16_t>(extra.size()));
    Put16(&record, 0);  // comment
    Put16(&record, 0);  // disk
    Put16(&record, 0);  // internal attributes
    Put32(&record, m.external_attributes);
    Put32(&record, offset32);
    record += m.name;
    record += extra;
    records.push_back(record);
  }
  std::string directory;
  if (options.directory_order.empty()) {
    for (const std::string& record : records) directory += record;
  } else {
    // Indexes count from 0 and must be below the number of members. {1, 0} lists the second member
    // first, while the data stays in the order given.
    for (size_t i : options.directory_order) directory += records[i];
  }
  uint64_t directory_offset = out.size() - base;
  out += directory;
  uint64_t count = members.size();
  if (options.zip64_end) {
    uint64_t record_offset = out.size() - base;
    Put32(&out, 0x06064b50);
    // Counts the bytes after this field: the record has 56, less 4 for the signature and 8 for the
    // size itself.
    Put64(&out, 44);
    Put16(&out, 45);
    Put16(&out, 45);
    Put32(&out, 0);
    Put32(&out, 0);
    Put64(&out, count);
    Put64(&out, count);
    Put64(&out, directory.size());
    Put64(&out, directory_offset);
    Put32(&out, 0x07064b50);
    Put32(&out, 0);
    // The locator leads a reader back to the start of the ZIP64 record, so the offset was saved
    // before that record was appended.
    Put64(&out, record_offset);
    Put32(&out, 1);
  }
  Put32(&out, 0x06054b50);
  Put16(&out, 0);
  Put16(&out, 0);
  // All ones send the reader to the ZIP64 record for the true value.
  uint16_t count16 = options.zip64_end ? 0xffff : static_cast<uint16_t>(count);
  Put16(&out, count16);
  Put16(&out, count16);
  Put32(&out, options.zip64_end ? 0xffffffff : static_cast<uint32_t>(directory.size()));
  Put32(&out, options.zip64_end ? 0xffffffff : static_cast<uint32_t>(directory_offset));
  Put16(&out, static_cast<uint16_t>(options.comment.size()));
  out += options.comment;
  return out;
}

void BitWriter::Bits(uint32_t value, int n) {
  for (int i = 0; i < n; ++i) {
    // `count_` stays between 0 and 7 here and is the next free bit. On an empty writer, Bits(5, 3)
    // sets bits 0 and 2, leaving 5 pending.
    pending_ |= ((value >> i) & 1) << count_;
    if (++count_ == 8) {
      bytes_ += static_cast<char>(pending_);
      pending_ = 0;
      count_ = 0;
    }
  }
}

void BitWriter::Code(uint32_t code, int n) {
  // Sending one bit at a time from the top reverses the code within the byte: Code(6, 3) on an
  // empty writer leaves 3 pending, where Bits(6, 3) leaves 6.
  for (int i = n - 1; i >= 0; --i) Bits((code >> i) & 1, 1);
}

std::string BitWriter::Finish() {
  // Works on a copy and keeps the pending bits, so the writer's state is unchanged. On a byte
  // boundary no padding byte is added.
  std::string out = bytes_;
  if (count_ > 0) out += static_cast<char>(pending_);
  return out;
}

}  // namespace zip_test
