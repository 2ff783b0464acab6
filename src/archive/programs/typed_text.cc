/*
 * Converts member text block by block, lets terminal_ follow the converted bytes, and sends them
 * through Emit, which also tracks whether the last byte ended a row.
 */
#include "archive/programs/typed_text.h"

namespace archive {

void TypedText::StartMember() {
  line_ends_.Reset();
  if (on_callers_line_) Emit(terminal_.EndOpenSequence());
}

bool TypedText::Write(const uint8_t* data, size_t n) {
  if (converted_ == nullptr)
    converted_ = std::make_unique<char[]>(dos::CrLfFilter::ScratchSize(kBlock));
  std::string_view rest(reinterpret_cast<const char*>(data), n);
  // An output failure is noticed between blocks, so the rest of a long piece is dropped.
  while (!rest.empty() && !out_->failed()) {
    const std::string_view block = rest.substr(0, kBlock);
    rest.remove_prefix(block.size());
    const std::string_view text = line_ends_.Convert(block, converted_.get());
    terminal_.Follow(text);
    Emit(text);
  }
  return !out_->failed();
}

void TypedText::Message(std::string_view text) {
  Finish();
  if (!at_line_start_) Emit("\r\n");
  Emit(text);
  Emit("\r\n");
  // The line end just sent was ours, so an LF opening the next text counts as bare.
  line_ends_.Reset();
}

void TypedText::Finish() {
  if (on_callers_line_) Emit(terminal_.Restore());
}

void TypedText::Emit(std::string_view bytes) {
  // back() below needs a byte, and sending nothing leaves the cursor where it was.
  if (bytes.empty()) return;
  if (pager_ != nullptr) {
    pager_->Feed(bytes);
  } else {
    out_->Write(bytes);
  }
  at_line_start_ = bytes.back() == '\n';
}

}  // namespace archive
