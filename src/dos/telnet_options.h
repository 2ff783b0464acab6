// The server's side of a telnet connection, byte by byte.
//
// A caller whose terminal program speaks telnet mixes commands into what it
// types: option negotiation (IAC WILL, WONT, DO, DONT and an option), option
// subnegotiations (IAC SB ... IAC SE), single commands (IAC NOP, IAC GA and
// the rest) and a data byte 255 doubled (IAC IAC). TelnetOptions takes each
// byte the caller sends and hands back only the data, and answers the
// negotiation as a server that echoes for the caller and sends no go-ahead:
//
//  - ECHO and SUPPRESS-GO-AHEAD on the server's side: offered at the start
//    (Offer), agreed when the caller asks, given up when it refuses;
//  - BINARY in either direction and SUPPRESS-GO-AHEAD on the caller's side:
//    agreed when the caller offers or asks;
//  - every other option is refused (the terminal type, the window size, the
//    caller's line mode among them).
//
// An answer goes out only when an option changes state, so that two sides
// that both answer every request cannot loop. Nothing is allocated: the
// answers wait in a small buffer until the reader sends them.
#pragma once

#include <cstdint>

namespace dos {

class TelnetOptions {
 public:
  static constexpr uint8_t kIac = 255;
  static constexpr uint8_t kDont = 254;
  static constexpr uint8_t kDo = 253;
  static constexpr uint8_t kWont = 252;
  static constexpr uint8_t kWill = 251;
  static constexpr uint8_t kSubnegotiation = 250;
  static constexpr uint8_t kEraseCharacter = 247;
  static constexpr uint8_t kSubnegotiationEnd = 240;
  static constexpr uint8_t kBinary = 0;
  static constexpr uint8_t kEcho = 1;
  static constexpr uint8_t kSuppressGoAhead = 3;

  // No data for the reader from this byte.
  static constexpr int kNothing = -1;

  // Puts the server's opening offers (WILL ECHO, WILL SUPPRESS-GO-AHEAD)
  // among the answers.
  void Offer();
  // Starts from options another program agreed on the same connection: the
  // server suppresses go-aheads, and echoes when `server_echoes`.
  void AgreedBefore(bool server_echoes);
  // Takes one byte from the caller; returns the data byte it completes
  // (0 to 255) or kNothing. Erase Character (IAC EC) comes out as a
  // Backspace, which is what it asks for.
  int Take(uint8_t byte);

  // The answers not yet sent; Sent() forgets them.
  const uint8_t* answers() const { return answers_; }
  int answer_count() const { return answer_count_; }
  void Sent() { answer_count_ = 0; }

  // True while the server echoes what the caller types: offered and not
  // refused, or agreed. When false the caller's terminal echoes and edits
  // the line itself.
  bool server_echoes() const { return ours_[kEcho] != Side::kNo; }

 private:
  enum class State { kData, kCommand, kOption, kSub, kSubCommand };
  // One side of one option: off, asked for by us and not yet answered, on.
  enum class Side : uint8_t { kNo, kAsked, kYes };

  void Negotiate(uint8_t verb, uint8_t option);
  void Answer(uint8_t verb, uint8_t option);
  static bool WeAgreeToDo(uint8_t option);
  static bool WeAgreeTheyDo(uint8_t option);

  State state_ = State::kData;
  uint8_t verb_ = 0;
  // The options this server performs and the ones the caller performs;
  // only those that can be agreed are kept.
  Side ours_[4] = {};
  Side theirs_[4] = {};
  uint8_t answers_[32] = {};
  int answer_count_ = 0;
};

}  // namespace dos
