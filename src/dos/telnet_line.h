// Whether the caller's line speaks telnet, and the negotiation on it.
//
// A board that runs the door under a telnet server of its own hands it a
// clean line. Served straight from a socket (socat, inetd) the door is the
// caller's telnet server: it offers to echo and to suppress go-aheads, takes
// the option bytes off the caller's input, and doubles each byte 255 in
// what goes to the caller (caller_translation.h), its programs' output
// included. A raw caller (a terminal program on a plain TCP connection) is
// left raw.
//
// QUARLO_TELNET tells the door which:
//  - unset or "auto": telnet when the line is a socket and the first byte
//    the caller sends is IAC, as a telnet client's opening negotiation is.
//    The door does not wait for that byte: a raw caller sends nothing until
//    it types, and must see the menu at once. (Most telnet clients open
//    with options; a Unix telnet given a port other than 23 does not, and
//    needs the setting.)
//  - "1" (or "yes", "on"): telnet from the start on whatever line the door
//    has (a socket, or the pty socat makes), the server's offers sent first;
//  - "0" (or "no", "off"): never.
//
// The door decides; the programs it starts learn the decision, and whether
// the door echoes, from the environment (QUARLO_TELNET_LINE, which
// NameForPrograms sets), and take the option bytes off what they read from
// the caller too.
#pragma once

#include <cstdint>

#include "dos/telnet_options.h"

namespace dos {

class TelnetLine {
 public:
  enum class Mode { kRaw, kUndecided, kTelnet };

  // For the door at its start, with the caller's line on `fd`: reads
  // QUARLO_TELNET, and sends the offers when the line is telnet already.
  void Start(int fd);
  // Takes one byte from the caller's line on `fd` (deciding the undecided
  // line by it, and sending any answer to `fd`); returns the data byte or
  // TelnetOptions::kNothing.
  int Take(uint8_t byte, int fd);

  // Sets QUARLO_TELNET_LINE for the programs this one starts, as things
  // stand; returns what it says (0 raw, 1 the door echoes, 2 the caller's
  // terminal sends whole lines), so that a caller can see it change.
  int NameForPrograms();

  Mode mode() const { return mode_; }
  bool telnet() const { return mode_ == Mode::kTelnet; }
  // True when what the caller types is to be echoed to it: always on a raw
  // line, while the negotiation says so on a telnet one.
  bool server_echoes() const { return mode_ != Mode::kTelnet || options_.server_echoes(); }

 private:
  friend TelnetLine& CallerTelnet();
  TelnetLine();
  void BecomeTelnet(int fd);
  void SendAnswers(int fd);

  Mode mode_ = Mode::kRaw;
  TelnetOptions options_;
};

// The process's caller's line: the door's own decision once Start ran, a
// program's from the environment.
TelnetLine& CallerTelnet();

}  // namespace dos
