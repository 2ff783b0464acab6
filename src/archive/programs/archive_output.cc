/*
 * Writes the archive through a file that replaces the target only on Commit; flushing first keeps
 * buffered bytes ahead of a direct copy, patch or cut.
 */
#include "archive/programs/archive_output.h"

namespace archive {

bool ArchiveOutput::Commit(Durability durability) {
  if (!Flush()) {
    file_.Abandon();
    return false;
  }
  return file_.Commit(durability);
}

Status ArchiveOutput::PutFrom(ArchiveFile& file, uint64_t offset, uint64_t n) {
  if (file.host_descriptor() < 0) return ByteOutput::PutFrom(file, offset, n);
  if (!Flush()) return Status::kOk;
  bool read_failed = false;
  if (!file_.CopyFrom(file.host_descriptor(), offset, n, &read_failed)) {
    if (read_failed) return Status::kReadError;
    // A failed copy to the output is marked there and still returns kOk; only a failed read is
    // returned.
    MarkFailed();
  }
  // The copied bytes bypassed the buffer, so the count is moved on here.
  RestartCountAt(count() + n);
  return Status::kOk;
}

bool ArchiveOutput::Patch(uint64_t offset, const uint8_t* data, size_t n) {
  if (!Flush() || offset + n > count()) return false;
  return file_.WriteAt(offset, data, n);
}

bool ArchiveOutput::CutBack(uint64_t size) {
  if (!Flush() || size > count() || !file_.Truncate(size)) return false;
  RestartCountAt(size);
  return true;
}

}  // namespace archive
