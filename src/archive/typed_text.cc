#include "archive/typed_text.h"

namespace archive {

bool TypedText::Write(const uint8_t* data, size_t n) {
  const char* bytes = reinterpret_cast<const char*>(data);
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    char c = bytes[i];
    if (c == '\n' && !after_cr_) {
      Emit(std::string_view(bytes + start, i - start));
      Emit("\r");
      start = i;  // the LF itself goes out with the next piece
    }
    after_cr_ = c == '\r';
  }
  Emit(std::string_view(bytes + start, n - start));
  return !out_->failed();
}

void TypedText::Message(std::string_view text) {
  if (!at_line_start_) Emit("\r\n");
  Emit(text);
  Emit("\r\n");
  after_cr_ = false;
}

void TypedText::Emit(std::string_view bytes) {
  if (bytes.empty()) return;
  if (pager_ != nullptr) {
    pager_->Feed(bytes);
  } else {
    out_->Write(bytes);
  }
  at_line_start_ = bytes.back() == '\n';
}

}  // namespace archive
