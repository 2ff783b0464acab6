// The host's files on a disk that is full: while one of these lives, every
// write or copy through dos::Host() fails with ENOSPC and everything else
// is the host's own, so that a test can show what a program leaves behind when
// the disk fills under it.
#pragma once

#include <cerrno>

#include "dos/host_files.h"
#include "dos/posix_host_files.h"

namespace quarlo_test {

class FullDisk : public dos::PosixHostFiles {
 public:
  FullDisk() { dos::SetHostFiles(this); }
  ~FullDisk() override { dos::SetHostFiles(nullptr); }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  int Write(int, const void*, size_t) override { return ENOSPC; }
  int CopyRest(int, int) override { return ENOSPC; }
};

}  // namespace quarlo_test
