#include "dos/caller_output.h"

#include <cstring>

#include "dos/caller_line.h"
#include "dos/caller_translation.h"

namespace dos {

void CallerOutput::Write(std::string_view bytes) {
  if (failed_ || bytes.empty()) return;  // an empty piece may have no data to copy
  if (used_ + bytes.size() > sizeof buffer_) {
    if (!Flush()) return;
    // Large pieces go straight through rather than by way of the buffer.
    if (bytes.size() > sizeof buffer_ / 2) {
      failed_ = !WriteTranslated(CallerTranslationFor(fd_), fd_, bytes.data(), bytes.size());
      return;
    }
  }
  memcpy(buffer_ + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void CallerOutput::Line(std::string_view text) {
  Write(text);
  Write("\r\n");
}

bool CallerOutput::Flush() {
  if (!failed_ && used_ > 0) {
    failed_ = !WriteTranslated(CallerTranslationFor(fd_), fd_, buffer_, used_);
  }
  used_ = 0;
  return !failed_;
}

bool CallerOutput::ToCallerLine() const { return IsCallerLine(fd_); }

}  // namespace dos
