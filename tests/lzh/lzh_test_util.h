// What the LZH tests share: an archive kept in memory, a member source
// over a string, and a reader of LZH archives (headers of levels 0 to 2,
// -lh0- and -lh5- data) of our own, written from the format note and
// checked against a real writer's archive, so that header fields and
// decoded bytes can be compared directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lzh/member_writer.h"

namespace lzh_test {

using StringOutput = archive::MemoryOutput;

class StringSource : public archive::InputSource {
 public:
  explicit StringSource(std::string bytes, size_t piece = 1 << 16)
      : bytes_(std::move(bytes)), piece_(piece) {}
  long Read(uint8_t* buf, size_t n) override;
  bool Rewind() override {
    at_ = 0;
    ++rewinds;
    return true;
  }
  int rewinds = 0;
  size_t fail_at = SIZE_MAX;  // a read reaching this offset fails

 private:
  std::string bytes_;
  size_t piece_;
  size_t at_ = 0;
};

// Decodes an -lh5- stream of `original_size` bytes. False for data that
// makes no sense (the reason in *problem).
bool DecodeLh5(const std::string& packed, uint64_t original_size, std::string* out,
               std::string* problem);

struct ReadMember {
  std::string method;
  std::string name;
  int level = -1;
  uint8_t os = 0;
  uint8_t attribute = 0;
  uint32_t packed_size = 0;  // the data alone
  uint32_t original_size = 0;
  uint32_t stamp = 0;  // DOS time and date (levels 0 and 1) or Unix time (2)
  uint16_t crc = 0;
  std::string raw_header;  // the base header's bytes
  std::string data;        // as stored
  std::string decoded;
  bool crc_ok = false;
};

// Reads every member, decoding -lh0- and -lh5-. False with a reason when
// the archive is damaged or a member does not decode.
bool ReadArchive(const std::string& bytes, std::vector<ReadMember>* members, std::string* problem);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Test inputs, the same on every run.
std::string RandomBytes(size_t n, uint32_t seed);
std::string Text(size_t n);

}  // namespace lzh_test
