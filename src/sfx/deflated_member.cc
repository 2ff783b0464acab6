#include "sfx/deflated_member.h"

#include <zlib.h>

#include <memory>

#include "zip/member_reader.h"

namespace sfx {

namespace {

// Takes the decoded bytes and hands zlib's output on to the program.
class DeflatingSink : public archive::Sink {
 public:
  explicit DeflatingSink(archive::ByteOutput* out) : out_(out) {
    // Raw Deflate (no zlib header), a 32 KB window as the stub's inflater
    // has, the best compression: the program is made once, read often.
    started_ =
        deflateInit2(&stream_, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~DeflatingSink() override {
    if (started_) deflateEnd(&stream_);
  }
  DeflatingSink(const DeflatingSink&) = delete;
  DeflatingSink& operator=(const DeflatingSink&) = delete;

  bool started() const { return started_; }
  bool Write(const uint8_t* data, size_t n) override {
    while (n != 0) {
      const uInt piece = n > (1u << 30) ? (1u << 30) : static_cast<uInt>(n);
      stream_.next_in = const_cast<Bytef*>(data);
      stream_.avail_in = piece;
      if (!Drain(Z_NO_FLUSH)) return false;
      data += piece;
      n -= piece;
    }
    return true;
  }
  // Ends the stream; false when zlib or the output failed.
  bool Finish() {
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    return Drain(Z_FINISH);
  }

 private:
  // Runs deflate until it has taken all its input (and, finishing, ended
  // the stream), handing each buffer of output on.
  bool Drain(int flush) {
    for (;;) {
      stream_.next_out = buffer_;
      stream_.avail_out = sizeof buffer_;
      int result = deflate(&stream_, flush);
      if (result == Z_STREAM_ERROR) return false;
      out_->Put(buffer_, sizeof buffer_ - stream_.avail_out);
      if (out_->failed()) return false;
      if (flush == Z_FINISH ? result == Z_STREAM_END
                            : stream_.avail_in == 0 && stream_.avail_out != 0) {
        return true;
      }
    }
  }

  archive::ByteOutput* out_;
  z_stream stream_ = {};
  bool started_ = false;
  uint8_t buffer_[64 * 1024];
};

}  // namespace

bool MemberKept(archive::Status status) {
  switch (status) {
    case archive::Status::kReadError:
    case archive::Status::kBadLocalHeader:
    case archive::Status::kWriteError:
    case archive::Status::kOutOfMemory:
    case archive::Status::kEncrypted:
    case archive::Status::kUnsupportedMethod:
      return false;
    default:
      return true;
  }
}

archive::Status DeflateMember(archive::ArchiveFile& file, const zip::Entry& entry,
                              archive::ByteOutput* out) {
  auto sink = std::make_unique<DeflatingSink>(out);
  if (!sink->started()) return archive::Status::kOutOfMemory;
  archive::Status status = zip::ExtractMember(file, entry, *sink);
  if (!MemberKept(status)) return status;
  if (!sink->Finish())
    return out->failed() ? archive::Status::kWriteError : archive::Status::kOutOfMemory;
  return status;
}

}  // namespace sfx
