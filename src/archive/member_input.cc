/*
 * Feeds a decoder from one buffer. Next hands out a chunk and counts all of it as used; Unread
 * moves the position back, and those bytes are served again before the file is read further.
 * ReadInto is built on that pair, and a pointer from Next holds only until a later call refills
 * the buffer.
 */
#include "archive/member_input.h"

#include <cstring>

namespace archive {

MemberInput::MemberInput(ArchiveFile& file, uint64_t offset, uint64_t length)
    : file_(file), offset_(offset), remaining_(length) {
  uint64_t size = file.Size();
  // Testing the offset first keeps size - offset from wrapping. With size 100, offset 90 and
  // length 20, 10 bytes remain and the member is truncated.
  if (offset > size || size - offset < length) {
    truncated_ = true;
    remaining_ = offset > size ? 0 : size - offset;
  }
}

size_t MemberInput::Next(const uint8_t** data) {
  if (chunk_pos_ < chunk_size_) {
    *data = buffer_ + chunk_pos_;
    size_t n = chunk_size_ - chunk_pos_;
    chunk_pos_ = chunk_size_;
    return n;
  }
  if (remaining_ == 0 || status_ != Status::kOk) return 0;
  size_t want = remaining_ < kChunkSize ? static_cast<size_t>(remaining_) : kChunkSize;
  size_t got = 0;
  status_ = file_.ReadAt(offset_, buffer_, want, &got);
  if (status_ != Status::kOk) return 0;
  if (got < want) {
    // The file shrank under us.
    truncated_ = true;
    // Makes the subtraction below leave 0, so no further read is tried.
    remaining_ = got;
  }
  offset_ += got;
  remaining_ -= got;
  chunk_size_ = got;
  chunk_pos_ = got;
  *data = buffer_;
  return got;
}

void MemberInput::Unread(size_t n) { chunk_pos_ = n > chunk_pos_ ? 0 : chunk_pos_ - n; }

size_t MemberInput::ReadInto(uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    const uint8_t* data = nullptr;
    size_t got = Next(&data);
    if (got == 0) break;
    size_t take = got < n - done ? got : n - done;
    if (out != nullptr) memcpy(out + done, data, take);
    Unread(got - take);
    done += take;
  }
  return done;
}

Status MemberInput::OutOfData() const {
  if (status_ != Status::kOk) return status_;
  return truncated_ ? Status::kTruncated : Status::kCorrupt;
}

}  // namespace archive
