/*
 * Reads by position rather than by a shared file cursor: each Read asks for the bytes at offset_
 * and advances it by what arrived, so a rewind only has to zero it. Open must succeed before Read,
 * and the object owns the descriptor until it is reopened or destroyed.
 */
#include "archive/input_source.h"

#include <cerrno>
#include <cstring>

#include "dos/host_files.h"

namespace archive {

HostFileSource::~HostFileSource() {
  if (fd_ >= 0) dos::Host().Close(fd_);
}

bool HostFileSource::Open(const std::string& host_path) {
  dos::HostFiles& host = dos::Host();
  if (fd_ >= 0) host.Close(fd_);
  fd_ = -1;
  offset_ = 0;
  dos::HostFileInfo info;
  if ((error_ = host.StatLink(host_path, &info)) != 0) return false;
  if (!info.regular()) {
    error_ = info.kind == dos::HostFileInfo::Kind::kLink ? ELOOP : EINVAL;
    return false;
  }
  int fd = -1;
  if ((error_ = host.OpenToRead(host_path, &fd, &info)) != 0) return false;
  // The name may lead elsewhere since StatLink looked, so what was really opened is checked again.
  if (!info.regular()) {
    host.Close(fd);
    error_ = EINVAL;
    return false;
  }
  fd_ = fd;
  return true;
}

long HostFileSource::Read(uint8_t* buffer, size_t n) {
  size_t got = 0;
  if ((error_ = dos::Host().ReadAt(fd_, offset_, buffer, n, &got)) != 0) return -1;
  offset_ += got;
  return static_cast<long>(got);
}

long MemorySource::Read(uint8_t* buffer, size_t n) {
  size_t take = size_ - at_ < n ? size_ - at_ : n;
  if (take > 0) memcpy(buffer, data_ + at_, take);
  at_ += take;
  return static_cast<long>(take);
}

}  // namespace archive
