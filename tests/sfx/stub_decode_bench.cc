// The stub's decoders, built for the host, over every member of the ZIPs
// given: for bench/sfx.sh, which runs this under callgrind and counts the
// instructions spent in DecodeEveryMember alone (the reading of the ZIP and
// the start-up are left out). Prints each ZIP's members by method: count,
// bytes out, and how many failed (a wrong length or CRC).
//
//   sfx_stub_decode_bench ZIP...
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "sfx/stub/stream.h"
#include "stub_host_dos.h"
#include "zip/member_reader.h"
#include "zip/zip_archive.h"
#include "zip_test_util.h"

namespace {

struct Packed {
  zip::Entry entry;
  std::string bytes;
};

struct Tally {
  uint32_t members = 0, failed = 0;
  uint64_t bytes = 0;
};

std::vector<Packed> ReadMembers(const std::string& path) {
  std::vector<Packed> members;
  std::string zip_bytes = zip_test::ReadFile(path);
  archive::MemoryArchiveFile file(zip_bytes.data(), zip_bytes.size());
  zip::ZipArchive archive;
  if (archive.Open(&file) != archive::Status::kOk) return members;
  zip::DirectoryReader reader(archive);
  zip::Entry entry;
  while (reader.Next(&entry)) {
    uint64_t at = 0;
    if (!entry.is_plain_file() || entry.encrypted() ||
        zip::FindMemberData(file, entry, &at) != archive::Status::kOk ||
        at + entry.compressed_size > zip_bytes.size()) {
      continue;
    }
    members.push_back({entry, zip_bytes.substr(at, entry.compressed_size)});
  }
  return members;
}

}  // namespace

// Not inlined, so that callgrind can count it alone (--toggle-collect).
extern "C" __attribute__((noinline)) void DecodeEveryMember(const std::vector<Packed>& members,
                                                            std::map<uint16_t, Tally>* tallies) {
  for (const Packed& p : members) {
    const zip::Entry& e = p.entry;
    sfx_host::input = reinterpret_cast<const uint8_t*>(p.bytes.data());
    sfx_host::input_size = p.bytes.size();
    sfx_host::input_at = 0;
    sfx_host::output.clear();
    sfx::Result r = sfx_host::Decode(e.method, e.flags, static_cast<uint32_t>(e.uncompressed_size),
                                     static_cast<uint32_t>(p.bytes.size()));
    Tally& t = (*tallies)[e.method];
    ++t.members;
    t.bytes += sfx_host::output.size();
    if (r != sfx::kOk || sfx::Total() != e.uncompressed_size || sfx::Crc() != e.crc) {
      std::fprintf(stderr, "%s: result %d, %u bytes, CRC %08x\n", e.name.c_str(), r, sfx::Total(),
                   sfx::Crc());
      ++t.failed;
    }
  }
}

int main(int argc, char** argv) {
  sfx::MakeCrcTable();
  for (int i = 1; i < argc; ++i) {
    std::vector<Packed> members = ReadMembers(argv[i]);
    std::map<uint16_t, Tally> tallies;
    DecodeEveryMember(members, &tallies);
    for (const auto& [method, t] : tallies) {
      std::printf("%s method %u members %u bytes %llu failed %u\n", argv[i], method, t.members,
                  static_cast<unsigned long long>(t.bytes), t.failed);
    }
  }
  return 0;
}
