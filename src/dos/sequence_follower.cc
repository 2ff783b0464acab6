#include "dos/sequence_follower.h"

#include <cstring>

namespace dos {

namespace {

constexpr unsigned char kEsc = 0x1b;
constexpr unsigned char kBel = 0x07;
// String terminator, then the colour reset. ESC leaves any sequence or
// string a terminal is in, and "\" after it ends a string (or is nothing,
// outside one).
constexpr std::string_view kEndAndReset = "\x1b\\\x1b[0m";
constexpr std::string_view kEnd = kEndAndReset.substr(0, 2);
constexpr std::string_view kReset = kEndAndReset.substr(2);

// CAN and SUB cancel a sequence or string.
bool Cancels(unsigned char c) { return c == 0x18 || c == 0x1a; }

}  // namespace

void SequenceFollower::Follow(std::string_view bytes) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    if (escape_ == Escape::kNone) {
      // Plain text is most of it: on to the next ESC a word at a time.
      const void* esc = std::memchr(at, kEsc, static_cast<size_t>(end - at));
      if (esc == nullptr) return;
      at = static_cast<const char*>(esc) + 1;
      escape_ = Escape::kStart;
      continue;
    }
    FollowInEscape(static_cast<unsigned char>(*at++));
  }
}

void SequenceFollower::FollowInEscape(unsigned char c) {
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
        last_parameter_resets_ = true;
      } else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') {
        escape_ = Escape::kString;  // OSC, DCS, APC, PM, SOS
        bel_ends_string_ = c == ']';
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
        if (c == 'm') colour_set_ = !last_parameter_resets_;
        escape_ = Escape::kNone;
      } else if (Cancels(c)) {
        escape_ = Escape::kNone;
      } else if (c == ';') {
        last_parameter_resets_ = true;
      } else if (c >= 0x20 && c != '0') {
        last_parameter_resets_ = false;
      }
      return;
    case Escape::kString:
      if (c == kEsc) {
        escape_ = Escape::kStringEscape;
      } else if ((c == kBel && bel_ends_string_) || Cancels(c)) {
        escape_ = Escape::kNone;
      }
      return;
    case Escape::kStringEscape:
      // ESC "\" ends the string; ESC and anything else start a new escape.
      escape_ = Escape::kStart;
      if (c == '\\') {
        escape_ = Escape::kNone;
      } else {
        FollowInEscape(c);
      }
      return;
  }
}

std::string_view SequenceFollower::EndOpenSequence() {
  if (escape_ == Escape::kNone) return {};
  escape_ = Escape::kNone;
  return kEnd;
}

std::string_view SequenceFollower::Restore() {
  const bool open = escape_ != Escape::kNone;
  const bool coloured = colour_set_;
  escape_ = Escape::kNone;
  colour_set_ = false;
  if (open && coloured) return kEndAndReset;
  if (open) return kEnd;
  if (coloured) return kReset;
  return {};
}

}  // namespace dos
