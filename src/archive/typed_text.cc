#include "archive/typed_text.h"

namespace archive {

namespace {

// String terminator. ESC leaves any sequence or string a terminal is in,
// and "\" after it ends a string (or is nothing, outside one).
constexpr char kEndSequence[] = "\x1b\\";
constexpr char kColourReset[] = "\x1b[0m";
// Longer parameters are no colour reset.
constexpr size_t kMaxParameters = 8;

constexpr unsigned char kEsc = 0x1b;
// CAN and SUB cancel a sequence.
bool Cancels(unsigned char c) { return c == 0x18 || c == 0x1a; }

}  // namespace

void TypedText::StartMember() {
  line_ends_.Reset();
  EndOpenSequence();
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
  EndOpenSequence();
  if (colour_set_) Emit(kColourReset);
  colour_set_ = false;
}

void TypedText::EndOpenSequence() {
  if (escape_ != Escape::kNone) Emit(kEndSequence);
  escape_ = Escape::kNone;
}

void TypedText::EmitMemberText(std::string_view bytes) {
  for (char c : bytes) Follow(static_cast<unsigned char>(c));
  Emit(bytes);
}

// A terminal's parser, as far as it matters for what follows: whether a
// sequence or string is still open, and whether a colour is set.
void TypedText::Follow(unsigned char c) {
  if (c == kEsc && escape_ != Escape::kString) {
    escape_ = Escape::kStart;
    return;
  }
  switch (escape_) {
    case Escape::kNone:
      return;
    case Escape::kStart:
      if (c == '[') {
        escape_ = Escape::kSequence;
        parameters_.clear();
      } else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') {
        escape_ = Escape::kString;  // OSC, DCS, APC, PM, SOS
      } else if (c >= 0x20 && c <= 0x2f) {
        escape_ = Escape::kIntermediate;
      } else if (c >= 0x30 || Cancels(c)) {
        escape_ = Escape::kNone;
      }
      return;  // other controls act without ending the escape
    case Escape::kIntermediate:
      if (c >= 0x30 || Cancels(c)) escape_ = Escape::kNone;
      return;
    case Escape::kSequence:
      if (c >= 0x40 && c <= 0x7e) {
        if (c == 'm') colour_set_ = !(parameters_.empty() || parameters_ == "0");
        escape_ = Escape::kNone;
      } else if (Cancels(c)) {
        escape_ = Escape::kNone;
      } else if (c >= 0x20 && parameters_.size() <= kMaxParameters) {
        parameters_ += static_cast<char>(c);
      }
      return;
    case Escape::kString:
      if (c == kEsc) {
        escape_ = Escape::kStringEscape;
      } else if (c == 0x07 || Cancels(c)) {
        escape_ = Escape::kNone;  // BEL ends an OSC
      }
      return;
    case Escape::kStringEscape:
      // ESC "\" ends the string; ESC and anything else start a new escape.
      escape_ = Escape::kStart;
      if (c == '\\') {
        escape_ = Escape::kNone;
      } else {
        Follow(c);
      }
      return;
  }
}

void TypedText::Emit(std::string_view bytes) {
  // back() below needs at least one byte, and an empty piece must leave at_line_start_ unchanged.
  if (bytes.empty()) return;
  if (pager_ != nullptr) {
    pager_->Feed(bytes);
  } else {
    out_->Write(bytes);
  }
  at_line_start_ = bytes.back() == '\n';
}

}  // namespace archive
