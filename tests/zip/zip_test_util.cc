/*
 * Finds and reads test data: a folder, a whole file, or one member decoded into memory by opening
 * the archive, scanning its directory and extracting into a string sink.
 */
#include "zip_test_util.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "zip/member_reader.h"

namespace zip_test {

std::string LegacyDir() {
  std::string dir = QUARLO_LEGACY_DIR;
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : "";
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string ReadMember(archive::ArchiveFile& file, const std::string& name,
                       archive::Status* status) {
  zip::ZipArchive archive;
  *status = archive.Open(&file);
  if (*status != archive::Status::kOk) return "";
  zip::DirectoryReader reader(archive);
  zip::Entry entry;
  while (reader.Next(&entry)) {
    // With duplicate names, the first in directory order is taken.
    if (entry.name != name) continue;
    StringSink sink;
    *status = zip::ExtractMember(file, entry, sink);
    // Returned whatever the status, so after a failure this holds the bytes the sink had received.
    return sink.bytes;
  }
  *status = archive::Status::kNotFound;
  return "";
}

}  // namespace zip_test
