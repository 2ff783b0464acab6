// A ZIP of any bytes made into a self-extracting program as ZIP2EXE makes
// it: planned (refused when damaged, overlapping or holding a member the
// program could not extract), then written behind a stub with the members
// of other methods Deflated again. No crash; and a program written is a
// ZIP that needs no prefix, listing the same members with the same CRCs
// and lengths, each of a method the DOS stub decodes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive/rewritable_output.h"
#include "sfx/moved_zip.h"
#include "sfx/programs/program_plan.h"
#include "sfx/stub_methods.h"
#include "zip/zip_archive.h"

namespace {

// Members to Deflate again beyond this are left alone, to keep an
// execution short.
constexpr uint64_t kDecodeAtMost = 4u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  archive::MemoryArchiveFile file(data, size);
  zip::ZipArchive zip;
  if (zip.Open(&file) != archive::Status::kOk) return 0;
  std::vector<zip::Entry> again;
  std::string problem;
  if (sfx::PlanProgram(zip, &again, &problem) != archive::kExitOk) return 0;
  uint64_t to_decode = 0;
  for (const zip::Entry& entry : again) to_decode += entry.uncompressed_size;
  if (to_decode > kDecodeAtMost) return 0;

  const std::string stub = "MZ and a stub of some length";
  archive::MemoryOutput out;
  out.Put(reinterpret_cast<const uint8_t*>(stub.data()), stub.size());
  if (!sfx::WriteMovedZip(file, zip, stub.size(), again, &out, &problem)) return 0;

  const std::string& program = out.bytes();
  archive::MemoryArchiveFile moved_file(reinterpret_cast<const uint8_t*>(program.data()),
                                        program.size());
  zip::ZipArchive moved;
  if (moved.Open(&moved_file) != archive::Status::kOk || moved.prefix_size() != 0) std::abort();
  zip::DirectoryReader before(zip), after(moved);
  zip::Entry a, b;
  while (before.Next(&a)) {
    if (!after.Next(&b)) std::abort();
    if (a.name != b.name || a.crc != b.crc || a.uncompressed_size != b.uncompressed_size ||
        a.dos_date != b.dos_date || a.dos_time != b.dos_time) {
      std::abort();
    }
    if (!b.is_directory() && !sfx::StubDecodes(b.method)) std::abort();
  }
  if (after.Next(&b) || after.status() != archive::Status::kOk) std::abort();
  return 0;
}
