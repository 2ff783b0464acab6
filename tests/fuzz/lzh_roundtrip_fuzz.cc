// The LZH writer on any file: the file written as one member (packed with
// -lh5-, or stored when packing does not shrink it), then read back in the
// same process by libarchive, a reader we did not write, which must find
// exactly one member holding exactly the file's bytes. The first byte sets
// how many bytes each read of the file returns, so that the encoder meets
// its input in pieces of every size.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "libarchive_reader.h"
#include "lzh/member_writer.h"
#include "lzh_test_util.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const size_t kPieces[] = {1 << 16, 1, 7, 4096, 65535, 100000};
  size_t piece = kPieces[data[0] % (sizeof kPieces / sizeof kPieces[0])];
  std::string file(reinterpret_cast<const char*>(data + 1), size - 1);

  lzh_test::StringSource source(file, piece);
  lzh_test::StringOutput out;
  lzh::MemberOutcome outcome =
      lzh::WriteMember(&source, {"FUZZ.DAT", file.size(), 0x5A37, 0x7BDE}, &out);
  Require(outcome.status == archive::Status::kOk);
  Require(outcome.original_size == file.size());
  lzh::WriteArchiveEnd(&out);
  std::vector<std::pair<std::string, std::string>> members;
  std::string problem;
  Require(quarlo_fuzz::ReadLzhWithLibarchive(out.bytes(), &members, &problem));
  Require(members.size() == 1 && members[0].first == "FUZZ.DAT" && members[0].second == file);
  return 0;
}
