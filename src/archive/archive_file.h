// The archive as the reader sees it: a file of known size read at offsets.
// The host form reads a host file through the DOS layer's host files; the
// memory form lets tests hand the reader crafted bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/status.h"

namespace archive {

class ArchiveFile {
 public:
  virtual ~ArchiveFile() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to `n` bytes at `offset` into `buffer`; *got is short only at
  // the end of the file. kReadError when the host refuses.
  virtual Status ReadAt(uint64_t offset, uint8_t* buffer, size_t n, size_t* got) = 0;
  // The open host file behind it, so that an output can have the host
  // copy from it; -1 for bytes in memory.
  virtual int host_descriptor() const { return -1; }
};

class HostArchiveFile : public ArchiveFile {
 public:
  HostArchiveFile() = default;
  ~HostArchiveFile() override;
  HostArchiveFile(const HostArchiveFile&) = delete;
  HostArchiveFile& operator=(const HostArchiveFile&) = delete;

  // Opened without waiting (a FIFO's open would wait for a writer):
  // kNotFound when there is no such file (or it is a directory),
  // kNotRegularFile for a FIFO, socket or device, kReadError when it
  // cannot be opened.
  Status Open(const std::string& host_path);
  uint64_t Size() const override { return size_; }
  Status ReadAt(uint64_t offset, uint8_t* buffer, size_t n, size_t* got) override;
  int host_descriptor() const override { return fd_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

// Bytes held by the caller, which must outlive this object.
class MemoryArchiveFile : public ArchiveFile {
 public:
  MemoryArchiveFile(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  uint64_t Size() const override { return size_; }
  Status ReadAt(uint64_t offset, uint8_t* buffer, size_t n, size_t* got) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// Reads exactly `n` bytes at `offset`; kTruncated when the file is shorter.
Status ReadExactly(ArchiveFile& file, uint64_t offset, uint8_t* buffer, size_t n);

}  // namespace archive
