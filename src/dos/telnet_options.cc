#include "dos/telnet_options.h"

#include <initializer_list>

namespace dos {

bool TelnetOptions::WeAgreeToDo(uint8_t option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}

bool TelnetOptions::WeAgreeTheyDo(uint8_t option) {
  return option == kSuppressGoAhead || option == kBinary;
}

void TelnetOptions::Answer(uint8_t verb, uint8_t option) {
  // The reader sends the answers after every byte, so a few always fit; a
  // caller flooding requests between two sends loses answers, not bytes.
  if (answer_count_ + 3 > static_cast<int>(sizeof answers_)) return;
  answers_[answer_count_++] = kIac;
  answers_[answer_count_++] = verb;
  answers_[answer_count_++] = option;
}

void TelnetOptions::Offer() {
  for (uint8_t option : {kEcho, kSuppressGoAhead}) {
    if (ours_[option] != Side::kNo) continue;
    ours_[option] = Side::kAsked;
    Answer(kWill, option);
  }
}

void TelnetOptions::AgreedBefore(bool server_echoes) {
  ours_[kSuppressGoAhead] = Side::kYes;
  ours_[kEcho] = server_echoes ? Side::kYes : Side::kNo;
}

void TelnetOptions::Negotiate(uint8_t verb, uint8_t option) {
  const bool asks_us = verb == kDo || verb == kDont;
  const bool yes = verb == kDo || verb == kWill;
  const bool agreeable = asks_us ? WeAgreeToDo(option) : WeAgreeTheyDo(option);
  if (!agreeable) {
    // Refused; an option that is off needs no word when it is turned off.
    if (yes) Answer(asks_us ? kWont : kDont, option);
    return;
  }
  Side& side = asks_us ? ours_[option] : theirs_[option];
  if (yes) {
    // An answer to our own offer is no request to answer again.
    if (side == Side::kNo) Answer(asks_us ? kWill : kDo, option);
    side = Side::kYes;
  } else {
    if (side == Side::kYes) Answer(asks_us ? kWont : kDont, option);
    side = Side::kNo;
  }
}

int TelnetOptions::Take(uint8_t byte) {
  switch (state_) {
    case State::kData:
      if (byte == kIac) {
        state_ = State::kCommand;
        return kNothing;
      }
      return byte;
    case State::kCommand:
      state_ = State::kData;
      if (byte == kIac) return kIac;  // a data byte 255
      if (byte >= kWill && byte <= kDont) {
        verb_ = byte;
        state_ = State::kOption;
      } else if (byte == kSubnegotiation) {
        state_ = State::kSub;
      } else if (byte == kEraseCharacter) {
        return 8;
      }
      return kNothing;  // NOP, GA, a mark and the rest
    case State::kOption:
      state_ = State::kData;
      Negotiate(verb_, byte);
      return kNothing;
    case State::kSub:
      // What a subnegotiation says (a terminal type, a window size) is of
      // no use here and is never kept.
      if (byte == kIac) state_ = State::kSubCommand;
      return kNothing;
    case State::kSubCommand:
      state_ = byte == kSubnegotiationEnd ? State::kData : State::kSub;
      return kNothing;
  }
  return kNothing;
}

}  // namespace dos
