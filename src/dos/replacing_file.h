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
  // Appends `length` bytes of the open file `from`, read from `offset` on
  // (dos/file_copy.h: by the kernel where it can). False when the write
  // failed (error() set), or when the input could not be read or ended
  // first (*read_failed set).
  bool CopyFrom(int from, uint64_t offset, uint64_t length, bool* read_failed);
  // Writes over bytes already written, at `offset` (a header whose sizes
  // are known only after its data).
  bool WriteAt(uint64_t offset, const void* bytes, size_t n);
  // Drops everything from `size` on; writing goes on from there.
  bool Truncate(uint64_t size);
  // What Commit does with the written bytes before they take the target's
  // name: makes them durable (an archive, which may replace the only copy
  // of what it holds), or leaves them to the system's own write-back (a
  // file made wholly of files that stay on the drive, such as a
  // self-extractor, which a power loss right after it can at worst leave to
  // be made again; the sync would cost more than the rest of its making).
  enum class Durability { kSynced, kWrittenBack };
  // Puts the written bytes under the target's name, replacing a file (or
  // link) of that name itself.
  bool Commit(Durability durability = Durability::kSynced);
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
