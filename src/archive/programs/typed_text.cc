#include "archive/programs/typed_text.h"

namespace archive {

void TypedText::StartMember() {
  line_ends_.Reset();
  if (on_callers_line_) Emit(terminal_.EndOpenSequence());
}

bool TypedText::Write(const uint8_t* data, size_t n) {
  line_ends_.Feed(std::string_view(reinterpret_cast<const char*>(data), n),
                  [this](std::string_view piece) { EmitMemberText(piece); });
  return !out_->failed();
}

void TypedText::Message(std::string_view text) {
  Finish();
  if (!at_line_start_) Emit("\r\n");
  Emit(text);
  Emit("\r\n");
  line_ends_.Reset();
}

void TypedText::Finish() {
  if (on_callers_line_) Emit(terminal_.Restore());
}

void TypedText::EmitMemberText(std::string_view bytes) {
  terminal_.Follow(bytes);
  Emit(bytes);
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
