// A file written beside its target and renamed over it only when whole.
// Until Commit the target is untouched: an earlier file of that name stays
// as it was, and a failure (a full disk, an input that cannot be read, a
// break, even SIGKILL) leaves nothing behind: the file has no name until
// then (O_TMPFILE), or, where the file system cannot do that, a hidden
// temporary one that Abandon and the destructor remove.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dos {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();  // abandons what was not committed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file in the target's directory. False with
  // error() set (an errno).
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
  void Abandon();
  int error() const { return error_; }

 private:
  int fd_ = -1;
  std::string target_;
  std::string dir_;        // the target's directory, with its slash
  std::string base_;       // the target's name in it
  std::string temporary_;  // empty while the file has no name
  int error_ = 0;
};

}  // namespace dos
