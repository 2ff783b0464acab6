#include "shell/pager.h"

#include <algorithm>

#include "shell/messages.h"

namespace shell {

void Pager::Feed(std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size() && !out_->failed(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (WrapsBefore(c)) {
      ++rows_;
      column_ = 0;
    }
    if (rows_ >= kPageRows) {
      out_->Write(text.substr(start, i - start));
      start = i;
      if (pausing_) Pause();
      rows_ = 0;
    }
    Advance(c);
  }
  out_->Write(text.substr(start));
}

void Pager::Pause() {
  out_->Write(kMorePrompt);
  if (!out_->Flush()) return;
  pausing_ = keys_->SkipLine();
  // Whether or not the caller's side echoed the Enter, blanks over the
  // prompt leave the next page starting at the left on a clean line.
  out_->Write("\r          \r");
}

bool Pager::WrapsBefore(unsigned char c) const {
  // A full line wraps when one more character follows it on the same line,
  // as a terminal with deferred wrap shows it.
  return escape_ == Escape::kNone && column_ >= kColumns && c != '\n' && c != '\r' &&
         c != '\b' && c != 0x1b && c != 0x07;
}

void Pager::Advance(unsigned char c) {
  if (escape_ == Escape::kStart) {
    escape_ = c == '[' ? Escape::kSequence : Escape::kNone;
    return;
  }
  if (escape_ == Escape::kSequence) {
    if (c >= 0x40 && c <= 0x7e) escape_ = Escape::kNone;
    return;
  }
  switch (c) {
    case '\n':
      ++rows_;
      column_ = 0;
      return;
    case '\r':
      column_ = 0;
      return;
    case '\t':
      column_ = std::min((column_ / 8 + 1) * 8, kColumns);
      return;
    case '\b':
      if (column_ > 0) --column_;
      return;
    case 0x1b:
      escape_ = Escape::kStart;
      return;
    case 0x07:
      return;
    default:
      ++column_;
      return;
  }
}

}  // namespace shell
