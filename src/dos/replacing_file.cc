#include "dos/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "dos/unnamed_file.h"
#include "dos/write_all.h"

namespace dos {

ReplacingFile::~ReplacingFile() { Abandon(); }

namespace {

// A hidden name beside the target: a dot in front keeps the file out of DOS
// listings.
std::string HiddenPrefix(const std::string& dir, const std::string& base) {
  return dir + "." + base + ".";
}

// Creates a new file of a unique name after `prefix`, for a file system
// that cannot make a file without a name.
int CreateNamed(const std::string& prefix, int* fd, std::string* name) {
  unsigned seed =
      static_cast<unsigned>(getpid()) * 2654435761u ^ static_cast<unsigned>(time(nullptr));
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    snprintf(suffix, sizeof suffix, "%08x.tmp", seed + static_cast<unsigned>(attempt) * 40503u);
    std::string candidate = prefix + suffix;
    *fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (*fd >= 0) {
      *name = candidate;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

bool ReplacingFile::Create(const std::string& host_target) {
  Abandon();
  target_ = host_target;
  size_t slash = host_target.rfind('/');
  dir_ = slash == std::string::npos ? "" : host_target.substr(0, slash + 1);
  base_ = slash == std::string::npos ? host_target : host_target.substr(slash + 1);
  // A file without a name until Commit, so that a writer killed before it
  // (SIGKILL, which no handler sees, or a crash) leaves nothing in the
  // area. Where the file system cannot make one, a hidden name at once.
  if (OpenUnnamed(dir_, 0666, &fd_) == 0) return true;
  error_ = CreateNamed(HiddenPrefix(dir_, base_), &fd_, &temporary_);
  if (error_ == 0) return true;
  fd_ = -1;
  return false;
}

bool ReplacingFile::Write(const void* bytes, size_t n) {
  if (fd_ < 0) return false;
  return WriteAll(fd_, bytes, n, &error_);
}

bool ReplacingFile::WriteAt(uint64_t offset, const void* bytes, size_t n) {
  if (fd_ < 0) return false;
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    ssize_t put = pwrite(fd_, p, n, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      error_ = put < 0 ? errno : ENOSPC;
      return false;
    }
    p += put;
    n -= static_cast<size_t>(put);
    offset += static_cast<uint64_t>(put);
  }
  return true;
}

bool ReplacingFile::Truncate(uint64_t size) {
  if (fd_ < 0) return false;
  if (ftruncate(fd_, static_cast<off_t>(size)) != 0 ||
      lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) {
    error_ = errno;
    return false;
  }
  return true;
}

bool ReplacingFile::Commit() {
  if (fd_ < 0) return false;
  bool ok = fsync(fd_) == 0 || errno == EINVAL;
  if (!ok) error_ = errno;
  if (ok && temporary_.empty()) {
    error_ = NameUnnamed(fd_, HiddenPrefix(dir_, base_), &temporary_);
    ok = error_ == 0;
  }
  if (close(fd_) != 0 && ok) {
    ok = false;
    error_ = errno;
  }
  fd_ = -1;
  if (ok && rename(temporary_.c_str(), target_.c_str()) != 0) {
    ok = false;
    error_ = errno;
  }
  if (!ok && !temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  return ok;
}

void ReplacingFile::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace dos
