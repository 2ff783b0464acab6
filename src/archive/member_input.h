// The compressed bytes of one member, read in chunks from the archive. A
// member whose data runs past the end of the file is served as far as it
// goes and then marked truncated, so that a decoder which runs dry can say
// whether the archive was cut short or the data itself is wrong.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/archive_file.h"
#include "archive/status.h"

namespace archive {

class MemberInput {
 public:
  static constexpr size_t kChunkSize = 64 * 1024;

  MemberInput(ArchiveFile& file, uint64_t offset, uint64_t length);
  MemberInput(const MemberInput&) = delete;
  MemberInput& operator=(const MemberInput&) = delete;

  // Points *data at the next bytes and returns how many (0 at the end, or
  // after a read error: see status()).
  size_t Next(const uint8_t** data);
  // Gives back the last `n` bytes returned by Next, to be returned again.
  void Unread(size_t n);
  // Copies the next `n` bytes to `out` (skips them when `out` is null);
  // returns how many there were, short only at the end.
  size_t ReadInto(uint8_t* out, size_t n);

  // kReadError after a failed read, else kOk.
  Status status() const { return status_; }
  // The status for a decoder that needed more bytes than there are.
  Status OutOfData() const;

 private:
  ArchiveFile& file_;
  uint64_t offset_;     // of the next chunk to read
  uint64_t remaining_;  // bytes of the member not yet read
  bool truncated_ = false;
  Status status_ = Status::kOk;
  size_t chunk_size_ = 0;
  size_t chunk_pos_ = 0;
  uint8_t buffer_[kChunkSize];
};

}  // namespace archive
