/*
 * Reads an archive at any offset, from a host file or from a block of memory. A ReadAt may succeed
 * with fewer bytes than asked and tells the number in `got`; ReadExactly, which works on either
 * kind, turns such a short read into kTruncated.
 */
#include "archive/archive_file.h"

#include <cstring>

#include "dos/host_files.h"

namespace archive {

HostArchiveFile::~HostArchiveFile() {
  if (fd_ >= 0) dos::Host().Close(fd_);
}

Status HostArchiveFile::Open(const std::string& host_path) {
  int fd = -1;
  dos::HostFileInfo info;
  if (int error = dos::Host().OpenToRead(host_path, &fd, &info); error != 0) {
    return dos::IsNotFoundError(error) ? Status::kNotFound : Status::kReadError;
  }
  Status refused = Status::kOk;
  if (info.directory()) {
    refused = Status::kNotFound;
  } else if (!info.regular()) {
    // A FIFO or device has no size to find the directory from, and reading
    // one could wait for ever.
    refused = Status::kNotRegularFile;
  }
  if (refused != Status::kOk) {
    dos::Host().Close(fd);
    return refused;
  }
  // The file held before is closed only now, so an Open that fails leaves it in use.
  if (fd_ >= 0) dos::Host().Close(fd_);
  fd_ = fd;
  size_ = info.size;
  return Status::kOk;
}

Status HostArchiveFile::ReadAt(uint64_t offset, uint8_t* buffer, size_t n, size_t* got) {
  return dos::Host().ReadAt(fd_, offset, buffer, n, got) == 0 ? Status::kOk : Status::kReadError;
}

Status MemoryArchiveFile::ReadAt(uint64_t offset, uint8_t* buffer, size_t n, size_t* got) {
  *got = 0;
  if (offset >= size_) return Status::kOk;
  // Cannot wrap, as the offset is below the size here. With 100 bytes held, asking for 20 at
  // offset 90 gives 10.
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
