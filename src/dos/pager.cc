#include "dos/pager.h"

#include <algorithm>

#include "dos/signals.h"

namespace dos {

namespace {

// Back to the start of the prompt's row, blanks over it, and back again.
constexpr char kClearPrompt[] = "\r          \r";

}  // namespace

void Pager::Feed(std::string_view text) {
  size_t start = 0;
  if (broken_) return;
  for (size_t i = 0; i < text.size() && !out_->failed() && !broken_; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (WrapsBefore(c)) {
      ++rows_;
      column_ = 0;
    }
    if (rows_ >= kPageRows) {
      // A full page is on the screen and this byte would begin the next.
      Send(text.substr(start, i - start));
      start = i;
      if (pausing_) Pause();
      rows_ = 0;
    }
    Advance(c);
  }
  if (!broken_) Send(text.substr(start));
}

void Pager::Finish() {
  const std::string_view restore = terminal_.Restore();
  if (!restore.empty() && out_->ToCallerLine()) out_->Write(restore);
}

void Pager::Send(std::string_view text) {
  terminal_.Follow(text);
  out_->Write(text);
}

void Pager::Pause() {
  const std::string_view end = terminal_.EndOpenSequence();
  if (!end.empty() && out_->ToCallerLine()) out_->Write(end);
  // Armed before the prompt shows: a caller may break as soon as it does.
  BreakAfterKeyWait break_wait;
  out_->Write(kPrompt);
  if (!out_->Flush()) return;
  pausing_ = keys_->TakeKey();
  if (BreakSignalled()) {
    // As DOS shows a break, and on a row of its own: whatever comes next
    // (the rest of a pipeline's output, the door's next line) starts below.
    broken_ = true;
    out_->Write("^C\r\n");
    out_->Flush();
    break_wait.EndForBreak();
    return;
  }
  // Whether or not the caller's terminal echoed the key, the next page
  // then starts at the left of a clean row.
  out_->Write(kClearPrompt);
}

bool Pager::WrapsBefore(unsigned char c) const {
  // A terminal with deferred wrap moves to the next row only when one more
  // printing character follows a full one.
  return escape_ == Escape::kNone && column_ >= kColumns && c != '\n' && c != '\r' && c != '\b' &&
         c != 0x1b && c != 0x07;
}

void Pager::Advance(unsigned char c) {
  const bool line_end = c == '\n' || c == '\r';
  switch (escape_) {
    case Escape::kStart:
      // "ESC [" opens a sequence; ESC and one more byte are a sequence of
      // their own. A line end is never part of one.
      escape_ = c == '[' ? Escape::kSequence : Escape::kNone;
      sequence_bytes_ = 0;
      if (!line_end) return;
      break;
    case Escape::kSequence:
      if (line_end) {
        escape_ = Escape::kNone;
        break;
      }
      if ((c >= 0x40 && c <= 0x7e) || ++sequence_bytes_ >= kMaxSequenceBytes)
        escape_ = Escape::kNone;
      return;
    case Escape::kNone:
      break;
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

}  // namespace dos
