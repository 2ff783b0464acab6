// The ZIP mutation harness: every member of the real DOS archives, alone
// in an archive of its own, damaged many times over in deterministic ways
// (bits flipped, bytes overwritten, runs zeroed or repeated, the file cut
// short), and each damaged archive read as the programs read it: the
// directory walked and every member decoded. Whatever the damage, nothing
// crashes, no member hands on more than it declares, and a member whose
// compressed data was damaged either fails or still gives the original
// bytes. QUARLO_ZIP_MUTATIONS=N sets how many damaged copies of each
// member are made (100 by default) for a longer run by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "support/fixtures.h"
#include "zip/member_reader.h"
#include "zip/zip_archive.h"
#include "zip_builder.h"
#include "zip_test_util.h"

namespace {

using archive::Status;

// A small generator of our own, so that every run damages alike.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 11);
  }
  size_t Below(size_t n) { return n == 0 ? 0 : Next() % n; }

 private:
  uint64_t state_;
};

struct Original {
  std::string label;
  std::string zip;
  std::string content;
  size_t data_begin = 0, data_end = 0;  // the compressed data within zip
};

// Each member of each legacy archive, alone in an archive of its own.
std::vector<Original> Originals(const std::string& dir) {
  std::vector<Original> originals;
  for (const char* name :
       {"PKZ80B1.ZIP", "PKZ80B2.ZIP", "PKZ80B3.ZIP", "PKZ80B4.ZIP", "PKZ90A3.ZIP", "PKZ110ES.ZIP",
        "PKZ110EI.ZIP", "PKZ110.ZIP", "IMPLODE.ZIP", "PKZ204EX.ZIP"}) {
    std::string bytes = zip_test::ReadFile(dir + "/" + name);
    archive::MemoryArchiveFile file(bytes.data(), bytes.size());
    zip::ZipArchive archive;
    if (archive.Open(&file) != Status::kOk) continue;
    zip::DirectoryReader reader(archive);
    zip::Entry entry;
    while (reader.Next(&entry)) {
      uint64_t data_offset = 0;
      if (entry.compressed_size > (96 << 10) ||
          zip::FindMemberData(file, entry, &data_offset) != Status::kOk) {
        continue;
      }
      zip_test::StringSink content;
      if (zip::ExtractMember(file, entry, content) != Status::kOk) continue;
      zip_test::TestMember member;
      member.name = entry.name;
      member.method = entry.method;
      member.flags = entry.flags;
      member.data = bytes.substr(data_offset, entry.compressed_size);
      member.uncompressed_size = entry.uncompressed_size;
      member.crc = entry.crc;
      Original o;
      o.label = std::string(name) + ":" + entry.name;
      o.zip = zip_test::BuildZip({member});
      o.content = content.bytes;
      archive::MemoryArchiveFile alone(o.zip.data(), o.zip.size());
      uint64_t begin = 0;
      zip::Entry first = entry;
      first.local_header_offset = 0;
      if (zip::FindMemberData(alone, first, &begin) != Status::kOk) continue;
      o.data_begin = begin;
      o.data_end = begin + member.data.size();
      originals.push_back(o);
    }
  }
  return originals;
}

// Damages `zip` once; true when only the compressed data was touched.
bool Damage(const Original& o, Random& random, std::string* zip) {
  *zip = o.zip;
  const bool in_data = random.Below(4) != 0 && o.data_end > o.data_begin;
  const size_t begin = in_data ? o.data_begin : 0;
  const size_t span = in_data ? o.data_end - o.data_begin : zip->size();
  const size_t at = begin + random.Below(span);
  switch (random.Below(5)) {
    case 0:
      (*zip)[at] = static_cast<char>((*zip)[at] ^ (1 << random.Below(8)));
      break;
    case 1:
      (*zip)[at] = static_cast<char>(random.Below(3) == 0 ? 0xFF : random.Next());
      break;
    case 2: {
      size_t n = std::min<size_t>(1 + random.Below(16), begin + span - at);
      for (size_t i = 0; i < n; ++i) (*zip)[at + i] = 0;
      break;
    }
    case 3: {
      // A run copied from elsewhere in the same range: plausible data.
      size_t from = begin + random.Below(span);
      size_t n = std::min(
          {static_cast<size_t>(1 + random.Below(64)), begin + span - at, begin + span - from});
      zip->replace(at, n, zip->substr(from, n));
      break;
    }
    default:
      zip->resize(at);
      return false;  // the directory is gone too
  }
  return in_data;
}

int MutationsPerMember() {
  const char* value = std::getenv("QUARLO_ZIP_MUTATIONS");
  int n = value != nullptr ? std::atoi(value) : 0;
  return n > 0 ? n : 100;
}

TEST(ZipMutationTest, DamagedArchivesFailCleanlyOrGiveTheOriginalBytes) {
  std::string dir = zip_test::LegacyDir();
  QUARLO_NEED_FIXTURE(!dir.empty(), "legacy archives (not found at " << QUARLO_LEGACY_DIR << ")");
  std::vector<Original> originals = Originals(dir);
  ASSERT_GE(originals.size(), 100u) << "the legacy archives hold fifteen members each";
  const int per_member = MutationsPerMember();
  for (size_t m = 0; m < originals.size(); ++m) {
    const Original& o = originals[m];
    Random random(m + 1);
    for (int i = 0; i < per_member; ++i) {
      std::string zip;
      bool data_only = Damage(o, random, &zip);
      archive::MemoryArchiveFile file(zip.data(), zip.size());
      zip::ZipArchive archive;
      if (archive.Open(&file) != Status::kOk) continue;
      zip::DirectoryReader reader(archive);
      zip::Entry entry;
      int members = 0;
      while (reader.Next(&entry) && ++members <= 4) {
        zip_test::StringSink sink;
        Status status = zip::ExtractMember(file, entry, sink);
        ASSERT_LE(sink.bytes.size(), entry.uncompressed_size) << o.label << " damage " << i;
        if (data_only && status == Status::kOk) {
          ASSERT_TRUE(sink.bytes == o.content)
              << o.label << " damage " << i << " decoded to other bytes";
        }
      }
    }
  }
}

}  // namespace
