#include "archive/archive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace archive {

PosixArchiveFile::~PosixArchiveFile() {
  if (fd_ >= 0) close(fd_);
}

Status PosixArchiveFile::Open(const std::string& host_path) {
  int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? Status::kNotFound : Status::kReadError;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return Status::kReadError;
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    return Status::kNotFound;
  }
  if (!S_ISREG(st.st_mode)) {
    // A FIFO or device has no size to find the directory from.
    close(fd);
    return Status::kNotZip;
  }
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  return Status::kOk;
}

Status PosixArchiveFile::ReadAt(uint64_t offset, uint8_t* buffer, size_t n, size_t* got) {
  *got = 0;
  while (*got < n) {
    ssize_t r = pread(fd_, buffer + *got, n - *got, static_cast<off_t>(offset + *got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return Status::kReadError;
    }
    if (r == 0) break;
    *got += static_cast<size_t>(r);
  }
  return Status::kOk;
}

Status MemoryArchiveFile::ReadAt(uint64_t offset, uint8_t* buffer, size_t n, size_t* got) {
  *got = 0;
  if (offset >= size_) return Status::kOk;
  size_t available = size_ - static_cast<size_t>(offset);
  *got = n < available ? n : available;
  if (*got > 0) memcpy(buffer, data_ + offset, *got);
  return Status::kOk;
}

Status ReadExactly(ArchiveFile& file, uint64_t offset, uint8_t* buffer, size_t n) {
  size_t got = 0;
  Status status = file.ReadAt(offset, buffer, n, &got);
  if (status != Status::kOk) return status;
  return got == n ? Status::kOk : Status::kTruncated;
}

}  // namespace archive
