// A file written under a temporary name beside its target and renamed
// over it only when whole. Until Commit the target is untouched: an
// earlier file of that name stays as it was, and a failure (a full disk,
// an input that cannot be read, a break) leaves nothing behind. The
// temporary file (".NAME.EXT." and six characters, the dot in front
// keeping it out of DOS listings) is a TemporaryFile, so it is removed on
// every way out, the signals that end a program included, and has no name
// at all while it is written, so that even SIGKILL leaves nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/temporary_file.h"

namespace dos {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() = default;  // abandons what was not committed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file in the target's directory. False with
  // error() set (an errno; EBUSY while another temporary file exists).
  bool Create(const std::string& host_target);
  bool Write(const void* bytes, size_t n);
  // Writes over bytes already written, at `offset` (a header whose sizes
  // are known only after its data).
  bool WriteAt(uint64_t offset, const void* bytes, size_t n);
  // Drops everything from `size` on; writing goes on from there.
  bool Truncate(uint64_t size);
  // Makes the written bytes durable and puts them under the target's name,
  // replacing a file (or link) of that name itself.
  bool Commit();
  // Removes the temporary file.
  void Abandon() { file_.Discard(); }
  int error() const { return error_; }

 private:
  bool Failed(int error);

  TemporaryFile file_;
  std::string target_;
  int error_ = 0;
};

}  // namespace dos
