/*
 * Flushes before each commit, patch or cut, so that file_ has been given the buffered bytes first.
 */
#include "archive/archive_output.h"

namespace archive {

bool ArchiveOutput::Commit() {
  if (!Flush()) {
    file_.Abandon();
    return false;
  }
  return file_.Commit();
}

bool ArchiveOutput::Patch(uint64_t offset, const uint8_t* data, size_t n) {
  if (!Flush() || offset + n > count()) return false;
  return file_.WriteAt(offset, data, n);
}

bool ArchiveOutput::CutBack(uint64_t size) {
  if (!Flush() || size > count() || !file_.Truncate(size)) return false;
  // Later bytes count on from the new end.
  RestartCountAt(size);
  return true;
}

}  // namespace archive
