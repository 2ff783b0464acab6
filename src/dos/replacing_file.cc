/*
 * Builds new content in a separate file beside the target and renames it into place at the end, so
 * the target keeps its old content until then. Create comes first and drops any earlier attempt,
 * the writing calls follow, and Commit finishes. Without an open descriptor they return false, and
 * error_ keeps its earlier value.
 */
#include "dos/replacing_file.h"

#include <unistd.h>

#include <cerrno>

#include "dos/file_copy.h"
#include "dos/write_all.h"

namespace dos {

bool ReplacingFile::Failed(int error) {
  error_ = error;
  return false;
}

bool ReplacingFile::Create(const std::string& host_target) {
  Abandon();
  target_ = host_target;
  size_t slash = host_target.rfind('/');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  // "/a/B.DAT" gives the prefix "/a/.B.DAT."; staying in the target's directory matters because a
  // rename cannot cross file systems.
  std::string prefix = host_target.substr(0, base) + "." + host_target.substr(base) + ".";
  if (int error = file_.Create(prefix.c_str()); error != 0) return Failed(error);
  return true;
}

bool ReplacingFile::Write(const void* bytes, size_t n) {
  if (file_.fd() < 0) return false;
  return WriteAll(file_.fd(), bytes, n, &error_);
}

bool ReplacingFile::CopyFrom(int from, uint64_t offset, uint64_t length, bool* read_failed) {
  *read_failed = false;
  if (file_.fd() < 0) return false;
  CopyOutcome outcome = CopyFileBytes(from, &offset, file_.fd(), length);
  if (outcome.write_error != 0) return Failed(outcome.write_error);
  // A source that ends early counts as a read failure: 60 bytes copied of 100 sets *read_failed
  // and leaves error_ alone.
  if (outcome.read_error != 0 || outcome.copied < length) {
    *read_failed = true;
    return false;
  }
  return true;
}

bool ReplacingFile::WriteAt(uint64_t offset, const void* bytes, size_t n) {
  if (file_.fd() < 0) return false;
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    // pwrite does not move the file position, so a later Write carries on where the last one
    // stopped.
    ssize_t put = pwrite(file_.fd(), p, n, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return Failed(put < 0 ? errno : ENOSPC);
    p += put;
    n -= static_cast<size_t>(put);
    offset += static_cast<uint64_t>(put);
  }
  return true;
}

bool ReplacingFile::Truncate(uint64_t size) {
  if (file_.fd() < 0) return false;
  // ftruncate leaves the position alone; without the seek, a Write after shrinking would leave a
  // gap of zeros.
  if (ftruncate(file_.fd(), static_cast<off_t>(size)) != 0 ||
      lseek(file_.fd(), static_cast<off_t>(size), SEEK_SET) < 0) {
    return Failed(errno);
  }
  return true;
}

bool ReplacingFile::Commit(Durability durability) {
  if (file_.fd() < 0) return false;
  // Syncing precedes the rename, so the target's name does not reach unsynced data. EINVAL means
  // the file cannot be synced, and is let pass.
  if (durability == Durability::kSynced && fsync(file_.fd()) != 0 && errno != EINVAL) {
    // Saved first, as Abandon may change errno.
    int error = errno;
    Abandon();
    return Failed(error);
  }
  if (int error = file_.Finish(static_cast<time_t>(-1)); error != 0) {
    Abandon();
    return Failed(error);
  }
  if (int error = file_.RenameTo(target_, true); error != 0) return Failed(error);
  return true;
}

}  // namespace dos
