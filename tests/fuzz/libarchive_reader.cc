/*
 * Walks the archive with libarchive's LHA reader alone, appending each member's bytes block by
 * block to its entry in the list, so members read before an error stay there.
 */
#include "libarchive_reader.h"

#include <archive.h>
#include <archive_entry.h>

namespace quarlo_fuzz {

bool ReadLzhWithLibarchive(const std::string& bytes,
                           std::vector<std::pair<std::string, std::string>>* members,
                           std::string* problem) {
  struct archive* a = archive_read_new();
  archive_read_support_format_lha(a);
  bool ok = archive_read_open_memory(a, bytes.data(), bytes.size()) == ARCHIVE_OK;
  struct archive_entry* entry;
  int r = ARCHIVE_FATAL;
  while (ok && (r = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
    members->push_back({archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "", ""});
    char buffer[16384];
    la_ssize_t n;
    while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) {
      members->back().second.append(buffer, static_cast<size_t>(n));
    }
    if (n < 0) ok = false;
  }
  // Only a header loop that ended in ARCHIVE_EOF counts as whole; even ARCHIVE_WARN fails. The
  // error text is copied before the reader that owns it is freed.
  if (ok && r != ARCHIVE_EOF) ok = false;
  if (!ok) *problem = archive_error_string(a) ? archive_error_string(a) : "damaged";
  archive_read_free(a);
  return ok;
}

}  // namespace quarlo_fuzz
