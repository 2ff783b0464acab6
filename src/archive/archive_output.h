// The archive being written: bytes go to a temporary file beside the
// target, which Commit renames over it once the archive is whole. Until
// then the target is untouched: an earlier archive of that name stays as
// it was, and a failure (a full disk, an input that cannot be read, a
// break) leaves nothing behind once the output is destroyed.
#pragma once

#include <string>

#include "archive/byte_output.h"

namespace archive {

class ArchiveOutput : public ByteOutput {
 public:
  ArchiveOutput() = default;
  ~ArchiveOutput() override;  // abandons what was not committed

  // Creates the temporary file in the target's directory; false with
  // error() set (a host error number) when it cannot be made.
  bool Create(const std::string& host_target);
  // Flushes and renames over the target, replacing a file (or link) of
  // that name itself; false on any failure, the temporary file removed.
  bool Commit();
  void Abandon();
  // The host error number of the first failure.
  int error() const { return error_; }

 protected:
  bool Deliver(const uint8_t* data, size_t n) override;

 private:
  int fd_ = -1;
  std::string target_;
  std::string temporary_;
  int error_ = 0;
};

}  // namespace archive
