// DOS console line input from a POSIX descriptor.
//
// DOS hands a program the caller's input a line at a time, each line ended
// by CR LF, echoed and edited as it is typed, and leaves whatever was typed
// ahead in the keyboard buffer for the next reader. A board connects the
// caller through a pipe, a socket or a terminal, and the caller's side may
// end lines in CR LF, LF, CR NUL or CR alone. ConsoleInput reads such a
// descriptor a byte at a time and delivers DOS lines:
//
//  - a line ends in CR LF whatever the sender used;
//  - Backspace (8) and DEL (127) erase the last character of the line,
//    whichever of the two the caller's terminal sends; a line holds at most
//    kLineMax characters, and further ones are refused (with a beep where
//    the line is echoed) until the line ends;
//  - on a socket, and on a terminal that does not echo by itself (the door
//    takes its terminal so, terminal_mode.h), what is typed is echoed to the
//    same descriptor: a character as itself (a control character as ^ and
//    a letter), an erased one as BS blank BS, the line end as CR LF. A pipe
//    or a file gets the editing without the echo, so scripts keep their
//    bytes. SkipLine, the key a paused display waits for, echoes nothing;
//  - a read never takes a byte past the end of the line, so type-ahead stays
//    in the descriptor for the next read or for a program started meanwhile
//    (the one exception is below);
//  - a CR ends the line at once: a terminal that sends CR alone must not
//    hang waiting for a second byte. The LF or NUL of a CR LF or CR NUL
//    sender (and the NUL of an LF NUL, which a terminal makes of CR NUL) is
//    taken with the line when it is already there; a regular file or a
//    socket is peeked at, while from a pipe or a terminal a different byte
//    after a CR is kept back for the next read (the exception). When nothing
//    is there yet, the second byte is dropped at the start of the next read;
//  - a line longer than the read delivers over several reads, and its CR LF
//    may straddle two of them;
//  - on the caller's line when it speaks telnet (telnet_line.h), the option
//    bytes are taken off the input, answered where they ask something, and
//    the echo follows the negotiation: none while the caller's terminal
//    echoes and edits its lines itself;
//  - in UTF-8 mode (QUARLO_CALLER_CHARSET) a Backspace erases the whole
//    character the caller typed last, not the last of its bytes;
//  - the end of input (the descriptor's end, or SIGHUP) gives *got = 0, and
//    so does every read after it. A break (SIGINT) also makes a waiting read
//    return at once with what it has; see signals.h.
//
// The door reads standard input through it; the interpreter's pager and the
// archivers' paused display use it to wait for the caller's key.
#pragma once

#include <cstdint>

namespace dos {

class ConsoleInput {
 public:
  // The longest line: the longest answer the door reads.
  static constexpr int kLineMax = 255;

  explicit ConsoleInput(int fd) : fd_(fd) {}

  // Reads up to `size` bytes, never beyond the end of the current line.
  // Returns 0 or a DOS error number; *got = 0 at the end of input and when
  // a break arrived before any byte.
  int Read(uint8_t* buffer, int size, int* got);
  // Reads and drops the rest of the current line with its line end. False
  // when the input ends, a break arrives or a read fails before the line end.
  bool SkipLine();
  // Takes one key, unechoed: any byte, a line end with the rest of its line
  // end. A caller whose terminal sends whole lines (a telnet client in line
  // mode) sends no single keys: then the whole line is the key. False as
  // for SkipLine.
  bool TakeKey();

  int fd() const { return fd_; }
  bool at_end() const { return ended_; }
  // True when the input has ended, or the line shows that it has (a socket
  // whose caller closed it, a terminal or pipe hung up with nothing left),
  // looked at without taking a byte or waiting.
  bool HungUp() const;

 private:
  static constexpr int kEnd = -1;
  static constexpr int kInterrupted = -2;
  static constexpr int kFailed = -3;

  // The next byte of input (0 to 255), or kEnd, kInterrupted, or kFailed
  // with the DOS error number in *error.
  int NextByte(int* error);
  // The same before the telnet option bytes are taken off.
  int NextLineByte(int* error);
  // True on the caller's line while it speaks telnet or may yet.
  bool OnTelnetLine();
  // Just after a CR or LF (`first`): takes the rest of its line end when it
  // is there (an LF or NUL after a CR, a NUL after an LF).
  void SettleAfterLineEnd(int first);
  // Takes the caller's next line, edited and echoed, into line_: up to its
  // line end, or what there is at the end of input or a break.
  int TakeLine();
  bool LineNeedsEcho() const;
  void Echo(const char* bytes, int count);
  void EchoTyped(uint8_t byte);
  // Drops the last character of the line and takes it off the screen.
  void Erase();

  int fd_;
  int on_caller_line_ = -1;  // not yet looked at
  int pushback_ = -1;        // a byte read after a CR that belongs to the next line
  // The line end that began with this byte may still have its second byte
  // to come: drop it when it opens the next read.
  int line_end_ = 0;
  bool ended_ = false;
  bool echo_ = false;                // the line being taken is echoed
  bool quiet_ = false;               // inside SkipLine
  uint8_t line_[kLineMax + 2] = {};  // the characters and CR LF
  int length_ = 0;
  int delivered_ = 0;
};

}  // namespace dos
