// A whole ZIP archive of any bytes: its end records found, its directory
// (or, without one, its local headers) walked, and every member the reader
// offers decoded into a counting sink. No crash, no read outside the
// archive's bytes, no member handing on more than it declares, and a walk
// that ends.
#include <cstdint>
#include <cstdlib>

#include "archive/archive_file.h"
#include "archive/sink.h"
#include "support/sinks.h"
#include "zip/member_reader.h"
#include "zip/zip_archive.h"

namespace {

using quarlo_test::CountingSink;

// Members declaring more than this are listed but not decoded, and the
// decoding of one archive stops after the second bound (a directory whose
// records all point at one large member), to keep an execution short;
// zip_decoders takes the decoders to their own bounds.
constexpr uint64_t kDecodeAtMost = 4u << 20;
constexpr uint64_t kDecodeInAll = 16u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  archive::MemoryArchiveFile file(data, size);
  zip::ZipArchive archive;
  if (archive.Open(&file) != archive::Status::kOk) return 0;
  zip::DirectoryReader reader(archive);
  zip::Entry entry;
  uint64_t walked = 0, decoded = 0;
  while (reader.Next(&entry)) {
    // Each record takes at least a header's bytes of the file.
    if (++walked > size) std::abort();
    if (!entry.is_plain_file() || entry.uncompressed_size > kDecodeAtMost) continue;
    if (decoded + entry.uncompressed_size > kDecodeInAll) continue;
    decoded += entry.uncompressed_size;
    CountingSink sink;
    zip::ExtractMember(file, entry, sink);
    if (sink.total > entry.uncompressed_size) std::abort();
  }
  return 0;
}
