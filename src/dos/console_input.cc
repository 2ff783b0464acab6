#include "dos/console_input.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "dos/caller_line.h"
#include "dos/caller_translation.h"
#include "dos/dos_error.h"
#include "dos/idle_limit.h"
#include "dos/signals.h"
#include "dos/telnet_line.h"

namespace dos {

namespace {

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kDelete = 127;

// The second byte of a line end that began with `first`: CR LF and CR NUL
// senders, and LF NUL where a terminal made the CR of CR NUL an LF.
bool IsCharacterDevice(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
}

bool EndsLineBegunWith(int first, int byte) { return byte == 0 || (first == kCr && byte == kLf); }

}  // namespace

int ConsoleInput::NextByte(int* error) {
  for (;;) {
    const int byte = NextLineByte(error);
    if (byte < 0 || !OnTelnetLine()) return byte;
    const int data = CallerTelnet().Take(static_cast<uint8_t>(byte), fd_);
    if (data != TelnetOptions::kNothing) return data;
  }
}

bool ConsoleInput::OnTelnetLine() {
  if (on_caller_line_ < 0) on_caller_line_ = IsCallerLine(fd_) ? 1 : 0;
  return on_caller_line_ == 1 && CallerTelnet().mode() != TelnetLine::Mode::kRaw;
}

int ConsoleInput::NextLineByte(int* error) {
  if (pushback_ >= 0) {
    const int byte = pushback_;
    pushback_ = -1;
    return byte;
  }
  for (;;) {
    if (ended_) return kEnd;
    // SIGINT and SIGHUP are held back from the test of their flags until the
    // wait begins, and let through only inside ppoll: one arriving just
    // before the wait can then not be missed.
    sigset_t held;
    sigset_t previous;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &held, &previous);
    if (HangupSignalled()) ended_ = true;
    const bool stop = ended_ || BreakSignalled();
    int ready = 0;
    int wait_error = 0;
    if (!stop) {
      struct pollfd wanted = {fd_, POLLIN, 0};
      const int idle_ms = IdleLimitMilliseconds();
      struct timespec idle = {idle_ms / 1000, (idle_ms % 1000) * 1000000L};
      ready = ppoll(&wanted, 1, idle_ms < 0 ? nullptr : &idle, &previous);
      wait_error = errno;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (ended_) return kEnd;
    if (stop) return kInterrupted;
    if (ready == 0) {
      // No key for the idle limit: the caller counts as gone.
      EndIdleCaller();
      ended_ = true;
      return kEnd;
    }
    if (ready < 0) {
      if (wait_error == EINTR) continue;
      *error = DosErrorFromErrno(wait_error, Request::kRead);
      return kFailed;
    }
    uint8_t byte = 0;
    const ssize_t n = read(fd_, &byte, 1);
    if (n == 1) return byte;
    // A terminal or serial line reads EIO once the caller hung up (a pty
    // whose other side closed, until the hang-up is complete); a socket
    // whose caller closed it with our output unread reads ECONNRESET.
    if (n == 0 || (errno == EIO && IsCharacterDevice(fd_)) || errno == ECONNRESET) {
      ended_ = true;
      return kEnd;
    }
    // EAGAIN: a non-blocking descriptor that another reader emptied first.
    if (errno == EINTR || errno == EAGAIN) continue;
    *error = DosErrorFromErrno(errno, Request::kRead);
    return kFailed;
  }
}

void ConsoleInput::SettleAfterLineEnd(int first) {
  uint8_t byte = 0;
  struct stat st;
  const bool known = fstat(fd_, &st) == 0;
  if (known && S_ISREG(st.st_mode)) {
    // A file can step back, so the next reader finds its offset exact.
    if (read(fd_, &byte, 1) == 1 && !EndsLineBegunWith(first, byte)) lseek(fd_, -1, SEEK_CUR);
    return;
  }
  if (known && S_ISSOCK(st.st_mode)) {
    const ssize_t n = recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 1 && EndsLineBegunWith(first, byte)) {
      if (read(fd_, &byte, 1) != 1) line_end_ = first;
    } else if (n < 0) {
      line_end_ = first;  // nothing there yet
    }
    return;
  }
  // A pipe or a terminal cannot give a byte back. After an LF, which most
  // senders use alone, the next byte is left where it is: a NUL that opens
  // the next read is dropped there.
  struct pollfd wanted = {fd_, POLLIN, 0};
  if (first == kLf || poll(&wanted, 1, 0) != 1 || (wanted.revents & (POLLIN | POLLHUP)) == 0) {
    line_end_ = first;
    return;
  }
  const ssize_t n = read(fd_, &byte, 1);
  if (n == 1) {
    if (!EndsLineBegunWith(first, byte)) pushback_ = byte;
  } else if (n == 0) {
    ended_ = true;
  } else {
    line_end_ = first;  // the next read meets the failure itself
  }
}

bool ConsoleInput::HungUp() const {
  if (ended_) return true;
  if (pushback_ >= 0) return false;
  struct stat st;
  if (fstat(fd_, &st) != 0) return true;
  if (S_ISREG(st.st_mode)) return false;  // a file's end is seen by reading it
  if (S_ISSOCK(st.st_mode)) {
    uint8_t byte = 0;
    // The caller's end closed: the stream's end, or a reset when it closed
    // with the door's output still unread.
    const ssize_t n = recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno == ECONNRESET);
  }
  struct pollfd wanted = {fd_, POLLIN, 0};
  if (poll(&wanted, 1, 0) != 1) return false;
  // A hung-up terminal also reports input (its end); a pipe may still hold
  // what was written before its writer closed. (A hung-up terminal is no
  // longer a terminal to isatty.)
  if (S_ISCHR(st.st_mode)) return (wanted.revents & POLLHUP) != 0;
  return (wanted.revents & POLLHUP) != 0 && (wanted.revents & POLLIN) == 0;
}

bool ConsoleInput::LineNeedsEcho() const {
  if (quiet_) return false;
  struct stat st;
  if (fstat(fd_, &st) != 0) return false;
  if (S_ISSOCK(st.st_mode)) return true;
  // A terminal that echoes by itself (a program run from a shell) needs no
  // second echo.
  struct termios settings;
  return isatty(fd_) && tcgetattr(fd_, &settings) == 0 && (settings.c_lflag & ECHO) == 0;
}

void ConsoleInput::Echo(const char* bytes, int count) {
  // A telnet caller whose terminal echoes by itself (its line mode) must not
  // see each line twice.
  if (!echo_ || (OnTelnetLine() && !CallerTelnet().server_echoes())) return;
  int done = 0;
  while (done < count) {
    const ssize_t n = write(fd_, bytes + done, static_cast<size_t>(count - done));
    if (n > 0) {
      done += static_cast<int>(n);
    } else if (n < 0 && errno == EINTR && !HangupSignalled() && !BreakSignalled()) {
      continue;
    } else {
      return;  // the door's own next write meets the failure
    }
  }
}

void ConsoleInput::EchoTyped(uint8_t byte) {
  if (byte < 0x20 && byte != '\t') {
    // Shown as DOS shows a control key, so that it moves nothing on the
    // caller's screen.
    const char shown[2] = {'^', static_cast<char>(byte + '@')};
    Echo(shown, 2);
  } else if (byte == TelnetOptions::kIac && OnTelnetLine()) {
    Echo("\xFF\xFF", 2);  // a data byte 255 is doubled on a telnet line
  } else {
    const char shown = static_cast<char>(byte);
    Echo(&shown, 1);
  }
}

void ConsoleInput::Erase() {
  if (length_ == 0) return;
  uint8_t erased = line_[--length_];
  // A UTF-8 caller's character of two to four bytes takes one column: one
  // Backspace takes the whole character (its lead byte and the bytes after
  // it) off the line, and off the screen once.
  if (CallerCharsetIsUtf8() && (erased & 0xC0) == 0x80) {
    int start = length_;
    while (start > 0 && length_ - start < 3 && (line_[start - 1] & 0xC0) == 0x80) --start;
    if (start > 0 && line_[start - 1] >= 0xC0) {
      length_ = start - 1;
      erased = line_[length_];
    }
  }
  static constexpr char kBack[] = "\b \b\b \b";
  Echo(kBack, erased < 0x20 && erased != '\t' ? 6 : 3);
}

int ConsoleInput::TakeLine() {
  length_ = 0;
  delivered_ = 0;
  echo_ = LineNeedsEcho();
  for (;;) {
    int error = 0;
    const int byte = NextByte(&error);
    if (byte == kFailed) {
      length_ = 0;
      return error;
    }
    if (byte < 0) return 0;  // the end, or a break: what was typed is the line
    if (line_end_ != 0) {
      const int first = line_end_;
      line_end_ = 0;
      if (EndsLineBegunWith(first, byte)) continue;
    }
    if (byte == kBackspace || byte == kDelete) {
      Erase();
    } else if (byte == kCr || byte == kLf) {
      line_[length_++] = kCr;
      line_[length_++] = kLf;
      Echo("\r\n", 2);
      SettleAfterLineEnd(byte);
      return 0;
    } else if (length_ < kLineMax) {
      line_[length_++] = static_cast<uint8_t>(byte);
      EchoTyped(static_cast<uint8_t>(byte));
    } else {
      Echo("\a", 1);  // the line is full, as DOS beeps
    }
  }
}

int ConsoleInput::Read(uint8_t* buffer, int size, int* got) {
  *got = 0;
  if (size <= 0) return 0;
  if (delivered_ >= length_) {
    const int error = TakeLine();
    if (error != 0) return error;
  }
  int n = 0;
  while (n < size && delivered_ < length_) buffer[n++] = line_[delivered_++];
  *got = n;
  return 0;
}

bool ConsoleInput::SkipLine() {
  // The key that lets a paused display go on is not shown.
  quiet_ = true;
  uint8_t chunk[128];
  bool ended_line = false;
  for (;;) {
    int got = 0;
    if (Read(chunk, sizeof chunk, &got) != 0 || got == 0) break;
    if (chunk[got - 1] == kLf) {
      ended_line = true;
      break;
    }
  }
  quiet_ = false;
  return ended_line;
}

bool ConsoleInput::TakeKey() {
  if (OnTelnetLine() && !CallerTelnet().server_echoes()) return SkipLine();
  if (delivered_ < length_) {
    // The rest of a line already taken: its next byte is the key.
    const uint8_t key = line_[delivered_++];
    if (key == kCr && delivered_ < length_) ++delivered_;  // and its LF
    return true;
  }
  for (;;) {
    int error = 0;
    const int byte = NextByte(&error);
    if (byte < 0) return false;
    if (line_end_ != 0) {
      const int first = line_end_;
      line_end_ = 0;
      if (EndsLineBegunWith(first, byte)) continue;
    }
    if (byte == kCr || byte == kLf) SettleAfterLineEnd(byte);
    return true;
  }
}

}  // namespace dos
