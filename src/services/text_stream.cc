/*
 * Buffers bytes between the callers and the DOS platform layer, in one buffer per stream that
 * serves either reading or writing. Bind names a stream and leaves it closed, one of the open
 * calls gives it a handle and a direction, and Close returns it to closed. Input goes through
 * Peek, which refills the buffer when it is used up; output goes through Put, which hands a full
 * buffer to Transfer. While PendingError is set, the read and write calls do nothing, so callers
 * check it between statements. Break requests are noticed where the buffer meets the platform, not
 * for each byte.
 */
#include "services/text_stream.h"

#include <cstring>

#include "dos/dos_error.h"
#include "services/io_errors.h"

// Both start unbound, so they need Bind before an open call; bound to an empty name they get the
// standard handles.
TextStream StandardInput;
TextStream StandardOutput;

namespace {

// Outside the range of a byte, so no byte read can be mistaken for it.
constexpr int kPhysicalEnd = -1;
constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
// Handles 0 to 4 are the standard handles, which a stream never closes.
constexpr dos::Handle kLastStandardHandle = 4;

bool g_stopping = false;

dos::Platform& Os() { return dos::CurrentPlatform(); }

// A break is acted on at the next input or output request.
void CheckBreak() {
  // The flag is tested first, so that output written while the door stops cannot start another
  // stop.
  if (!g_stopping && Os().BreakRequested()) StopDoor(255);
}

bool CanRead(TextStream& stream) {
  // Returns without a new report, leaving the pending error as the one the caller finds.
  if (PendingError != 0) return false;
  if (stream.Mode != StreamMode::kInput) {
    SetIoError(dos::kStreamNotInput, IoRequest::kUseStream, stream.Name.view());
    return false;
  }
  return true;
}

bool CanWrite(TextStream& stream) {
  if (PendingError != 0) return false;
  if (stream.Mode != StreamMode::kOutput) {
    SetIoError(dos::kStreamNotOutput, IoRequest::kUseStream, stream.Name.view());
    return false;
  }
  return true;
}

// The next byte without consuming it, refilling the buffer when it is used
// up; kPhysicalEnd when a refill brings nothing.
int Peek(TextStream& stream) {
  if (stream.BufferPos >= stream.BufferEnd) {
    // Tested on both sides of the read, because the read may wait a long time for the console and
    // a break can arrive meanwhile.
    CheckBreak();
    int got = 0;
    // Only the console is no regular file: the platform opens nothing else.
    const int want = stream.Handle == dos::kStdInput ? kStreamBufferSize : kFileReadAhead;
    int error = Os().Read(stream.Handle, stream.Buffer, want, &got);
    CheckBreak();
    if (error != 0) {
      SetIoError(error, IoRequest::kRead, stream.Name.view());
      // A failed read counts as the physical end. The buffer stays empty, so a later Peek asks the
      // platform again.
      got = 0;
    }
    stream.BufferPos = 0;
    stream.BufferEnd = got;
    stream.AtPhysicalEnd = got == 0;
    if (got == 0) return kPhysicalEnd;
  }
  return stream.Buffer[stream.BufferPos];
}

bool EndsText(int c) { return c == kPhysicalEnd || c == kCtrlZ; }

// While the rule is still kAsTheFirstLine, a bare LF counts as a line end; SkipLine then settles
// the rule.
bool EndsLine(const TextStream& stream, int c) {
  return c == kCR || (c == kLF && stream.BareLfRule != BareLf::kIsText);
}

// A failed write to the caller's line once the caller's input has ended:
// the caller hung up, and the door ends as Q ends it, writing nothing more.
bool LineGone(const TextStream& stream, int error) {
  return !g_stopping && &stream == &StandardOutput && stream.Device &&
         (error == dos::kWriteFault || error == dos::kGeneralFailure) && Os().InputEnded();
}

void Transfer(TextStream& stream) {
  int count = stream.BufferPos;
  // For output, BufferPos is the number of bytes held. It is cleared before the write, so neither
  // a failure nor a nested Transfer sends the same bytes twice.
  stream.BufferPos = 0;
  if (count == 0) return;
  CheckBreak();
  int written = 0;
  int error = Os().Write(stream.Handle, stream.Buffer, count, &written);
  if (error != 0 && LineGone(stream, error)) StopDoor(0);
  if (error != 0) {
    SetIoError(error, IoRequest::kWrite, stream.Name.view());
  } else if (!stream.Device && written < count) {
    SetIoError(dos::kDiskWriteError, IoRequest::kWrite, stream.Name.view());
  }
}

void Put(TextStream& stream, uint8_t byte) {
  stream.Buffer[stream.BufferPos++] = byte;
  // Emptying the buffer as soon as it is full keeps BufferPos below kStreamBufferSize between
  // calls, so the store above needs no check. Output uses only the first 128 bytes of Buffer.
  if (stream.BufferPos == kStreamBufferSize) Transfer(stream);
}

void PutSpaces(TextStream& stream, int count) {
  // A negative count writes nothing, so text wider than its field is written whole.
  for (int i = 0; i < count; ++i) Put(stream, ' ');
}

// A Ctrl-Z that an earlier writer left at the end of the file is removed, so
// that appended text is not hidden behind it. Only the last 128 bytes are
// looked at, and nothing here is reported.
void DropEndOfFileMark(TextStream& stream) {
  int32_t length = 0;
  if (Os().Seek(stream.Handle, 0, dos::SeekFrom::kEnd, &length) != 0) return;
  // With a file of 300 bytes, start is 172 and bytes 172 to 299 are read. A mark found at i = 100
  // cuts the file at 272.
  int32_t start = length > kStreamBufferSize ? length - kStreamBufferSize : 0;
  int32_t position = 0;
  if (Os().Seek(stream.Handle, start, dos::SeekFrom::kStart, &position) != 0) return;
  uint8_t tail[kStreamBufferSize];
  int got = 0;
  if (Os().Read(stream.Handle, tail, kStreamBufferSize, &got) != 0) got = 0;
  for (int i = 0; i < got; ++i) {
    // The first mark in the tail decides: whatever follows it is cut off too. The file position is
    // then the new end, where appending goes on.
    if (tail[i] == kCtrlZ) {
      if (Os().Seek(stream.Handle, start + i, dos::SeekFrom::kStart, &position) == 0) {
        Os().Truncate(stream.Handle);
      }
      return;
    }
  }
  // The read moved the position, so it is set back to the end even when no mark was found or the
  // read failed.
  Os().Seek(stream.Handle, 0, dos::SeekFrom::kEnd, &position);
}

enum class OpenKind { kRead, kWrite, kAppend };

void Open(TextStream& stream, OpenKind kind) {
  // A stream still open is closed first, which delivers held output and releases its handle. After
  // that, a mode other than kClosed means that Bind was never called.
  if (stream.Mode == StreamMode::kInput || stream.Mode == StreamMode::kOutput) Close(stream);
  if (stream.Mode != StreamMode::kClosed) {
    SetIoError(dos::kStreamNotBound, IoRequest::kUseStream, stream.Name.view());
    return;
  }
  stream.BufferPos = 0;
  stream.BufferEnd = 0;
  stream.Device = false;
  stream.AtPhysicalEnd = false;
  // An empty name keeps this default; appending then means standard output too.
  dos::Handle handle = kind == OpenKind::kRead ? dos::kStdInput : dos::kStdOutput;
  const char* board_path = stream.FromBoard ? Os().DropFileHostPath() : nullptr;
  if (board_path != nullptr && kind == OpenKind::kRead) {
    // The board named the drop file by its host path.
    if (int error = Os().OpenHostFile(board_path, &handle); error != 0) {
      SetIoError(error, IoRequest::kOpen, board_path, true);
      return;
    }
  } else if (!stream.Name.empty()) {
    int error = 0;
    IoRequest request = IoRequest::kOpen;
    switch (kind) {
      case OpenKind::kRead:
        error = Os().Open(stream.Name.c_str(), dos::Access::kRead, &handle);
        break;
      case OpenKind::kWrite:
        error = Os().Create(stream.Name.c_str(), &handle);
        request = IoRequest::kCreate;
        break;
      case OpenKind::kAppend:
        // Appending needs read access as well, because DropEndOfFileMark reads the tail of the
        // file.
        error = Os().Open(stream.Name.c_str(), dos::Access::kReadWrite, &handle);
        request = IoRequest::kAppend;
        break;
    }
    if (error != 0) {
      SetIoError(error, request, stream.Name.view());
      return;
    }
  }
  stream.Handle = handle;
  if (kind != OpenKind::kRead) {
    stream.Device = Os().IsDevice(handle);
    if (kind == OpenKind::kAppend && !stream.Device) DropEndOfFileMark(stream);
  }
  // Set last: the failure paths above leave the stream closed, so its old handle value is not
  // used.
  stream.Mode = kind == OpenKind::kRead ? StreamMode::kInput : StreamMode::kOutput;
}

}  // namespace

// Only resets the fields, without writing held output or closing a handle, so an open stream must
// be closed first. BareLfRule and FromBoard return to their defaults here and must be set after
// Bind.
void Bind(TextStream& stream, std::string_view name) {
  stream.Name.Set(name);
  stream.Mode = StreamMode::kClosed;
  stream.BufferPos = 0;
  stream.BufferEnd = 0;
  stream.AtPhysicalEnd = false;
  stream.BareLfRule = BareLf::kEndsLine;
  stream.FromBoard = false;
}

void OpenRead(TextStream& stream) { Open(stream, OpenKind::kRead); }
void OpenWrite(TextStream& stream) { Open(stream, OpenKind::kWrite); }
void OpenAppend(TextStream& stream) { Open(stream, OpenKind::kAppend); }

void Close(TextStream& stream) {
  if (stream.Mode != StreamMode::kInput && stream.Mode != StreamMode::kOutput) {
    SetIoError(dos::kStreamNotOpen, IoRequest::kUseStream, stream.Name.view());
    return;
  }
  // Done even while an error is pending, unlike Flush, and the handle is released in any case.
  if (stream.Mode == StreamMode::kOutput) Transfer(stream);
  stream.Mode = StreamMode::kClosed;
  stream.BufferPos = 0;
  stream.BufferEnd = 0;
  if (stream.Handle > kLastStandardHandle) {
    int error = Os().Close(stream.Handle);
    if (error != 0) SetIoError(error, IoRequest::kClose, stream.Name.view());
  }
}

// Copies in runs rather than byte by byte. Peek has already ruled out an end at the current byte,
// so each pass takes at least one byte, and a run that reaches the end of the buffer goes on after
// a refill. Nothing is terminated here; ReadText adds the zero.
int ReadTextInto(TextStream& stream, char* out, int maximum) {
  if (!CanRead(stream)) return 0;
  const bool lf_ends_line = stream.BareLfRule != BareLf::kIsText;
  int taken = 0;
  while (taken < maximum) {
    const int c = Peek(stream);
    if (EndsText(c) || EndsLine(stream, c)) break;
    // The bytes left in the buffer, as far as the text goes on.
    const int from = stream.BufferPos;
    const int room = maximum - taken;
    const int end = stream.BufferEnd - from < room ? stream.BufferEnd : from + room;
    int at = from;
    while (at < end) {
      const uint8_t b = stream.Buffer[at];
      if (b == kCtrlZ || b == kCR || (b == kLF && lf_ends_line)) break;
      ++at;
    }
    memcpy(out + taken, stream.Buffer + from, static_cast<size_t>(at - from));
    taken += at - from;
    stream.BufferPos = at;
  }
  return taken;
}

// Appends after the *length characters already in out. With delimiter ',', maximum 3 and an empty
// out, "ABCDE,F" keeps "ABC", drops "DE", consumes the comma and leaves F next. An unreadable
// stream gives kText, just like the end of the text.
FieldEnd ReadFieldInto(TextStream& stream, char delimiter, char* out, int* length, int maximum) {
  if (!CanRead(stream)) return FieldEnd::kText;
  for (;;) {
    int c = Peek(stream);
    if (EndsText(c)) return FieldEnd::kText;
    // The bytes left in the buffer, up to the first that ends the field.
    int at = stream.BufferPos;
    const int end = stream.BufferEnd;
    while (at < end) {
      c = stream.Buffer[at];
      // The cast matters for delimiters above 127, which would be negative where char is signed
      // while buffer bytes are not. The delimiter is tested first, so it wins over a line end of
      // the same value.
      if (c == static_cast<uint8_t>(delimiter) || c == kCtrlZ || EndsLine(stream, c)) break;
      ++at;
    }
    const int taken = at - stream.BufferPos;
    const int room = maximum - *length;
    const int kept = taken < room ? taken : room;
    if (kept > 0) {
      memcpy(out + *length, stream.Buffer + stream.BufferPos, static_cast<size_t>(kept));
      *length += kept;
    }
    stream.BufferPos = at;
    // The buffer ran out before the field ended; the next pass refills it and goes on with the
    // same field.
    if (at == end) continue;
    if (c == static_cast<uint8_t>(delimiter)) {
      ++stream.BufferPos;
      return FieldEnd::kDelimiter;
    }
    return c == kCtrlZ ? FieldEnd::kText : FieldEnd::kLine;
  }
}

// Line ends come through as plain bytes. A Ctrl-Z in the data is consumed, while the physical end
// returns the same value without consuming anything.
uint8_t ReadChar(TextStream& stream) {
  if (!CanRead(stream)) return kCtrlZ;
  int c = Peek(stream);
  if (c == kPhysicalEnd) return kCtrlZ;
  ++stream.BufferPos;
  return static_cast<uint8_t>(c);
}

int32_t ReadNumber(TextStream& stream) {
  if (!CanRead(stream)) return 0;
  int c = Peek(stream);
  // Line ends are skipped along with blanks, so the number may stand on a later line. If the text
  // ends first, the result is 0 without an error.
  while (!EndsText(c) && c <= ' ') {
    ++stream.BufferPos;
    c = Peek(stream);
  }
  if (EndsText(c)) return 0;

  char token[32];
  int length = 0;
  // The character that ends the token stays unread.
  while (c != kPhysicalEnd && c > ' ') {
    if (length < 32) token[length++] = static_cast<char>(c);
    ++stream.BufferPos;
    c = Peek(stream);
  }

  int i = 0;
  bool negative = false;
  if (token[0] == '+' || token[0] == '-') {
    negative = token[0] == '-';
    ++i;
  }
  bool hex = i < length && token[i] == '$';
  if (hex) ++i;
  // A sign or '$' with no digit after it is invalid.
  bool valid = i < length;
  uint32_t value = 0;
  for (; valid && i < length; ++i) {
    char d = token[i];
    uint32_t digit;
    if (d >= '0' && d <= '9') {
      digit = static_cast<uint32_t>(d - '0');
    } else if (hex && d >= 'A' && d <= 'F') {
      digit = static_cast<uint32_t>(d - 'A' + 10);
    } else if (hex && d >= 'a' && d <= 'f') {
      digit = static_cast<uint32_t>(d - 'a' + 10);
    } else {
      valid = false;
      break;
    }
    if (hex) {
      // A set top nibble would be shifted out, so eight significant hex digits are the limit: $FF
      // gives 255, $FFFFFFFF gives -1.
      if (value & 0xF0000000u) valid = false;
      value = (value << 4) | digit;
    } else {
      // Computed in 64 bits so that the range test sees the true product instead of a wrapped one;
      // decimal digits may reach 2147483647.
      uint64_t next = static_cast<uint64_t>(value) * 10 + digit;
      if (next >= 0x80000000u) valid = false;
      value = static_cast<uint32_t>(next);
    }
  }
  if (!valid) {
    SetIoError(dos::kInvalidNumber, IoRequest::kReadNumber, stream.Name.view());
    return 0;
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

void SkipLine(TextStream& stream) {
  if (!CanRead(stream)) return;
  for (;;) {
    int c = Peek(stream);
    if (EndsText(c)) break;
    ++stream.BufferPos;
    if (!EndsLine(stream, c)) continue;
    // Settled once, by the first line end skipped. The LF of a CR LF pair is still consumed below,
    // because that test does not consult the rule.
    if (stream.BareLfRule == BareLf::kAsTheFirstLine) {
      stream.BareLfRule = c == kCR ? BareLf::kIsText : BareLf::kEndsLine;
    }
    if (c == kCR && Peek(stream) == kLF) ++stream.BufferPos;
    break;
  }
}

// Also false when the stream cannot be read, so a loop that waits for the end must check for
// errors itself.
bool AtEnd(TextStream& stream) {
  if (!CanRead(stream)) return false;
  return EndsText(Peek(stream));
}

int PeekChar(TextStream& stream) {
  if (!CanRead(stream)) return -1;
  int c = Peek(stream);
  return EndsText(c) ? -1 : c;
}

bool InputEnded(const TextStream& stream) {
  if (stream.Mode != StreamMode::kInput) return false;
  if (stream.BufferPos < stream.BufferEnd) return stream.Buffer[stream.BufferPos] == kCtrlZ;
  // An empty buffer that has not met the end yet gives false, since this function does not refill
  // it.
  return stream.AtPhysicalEnd;
}

void WriteText(TextStream& stream, std::string_view text, int width) {
  if (!CanWrite(stream)) return;
  PutSpaces(stream, width - static_cast<int>(text.size()));
  for (char c : text) Put(stream, static_cast<uint8_t>(c));
}

void WriteChar(TextStream& stream, uint8_t c, int width) {
  if (!CanWrite(stream)) return;
  PutSpaces(stream, width - 1);
  Put(stream, c);
}

void WriteNumber(TextStream& stream, int32_t n, int width) {
  if (!CanWrite(stream)) return;
  char digits[12];
  int length = 0;
  // Negated as unsigned, because the lowest int32_t has no positive counterpart; it gives
  // 2147483648.
  uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  do {
    // Digits are stored last first and written backwards: -42 is held as "24-", and width 5 puts
    // two spaces before it. Ten digits and a sign fit in the array.
    digits[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (n < 0) digits[length++] = '-';
  PutSpaces(stream, width - length);
  while (length > 0) Put(stream, static_cast<uint8_t>(digits[--length]));
}

void WriteLineEnd(TextStream& stream) {
  if (!CanWrite(stream)) return;
  Put(stream, kCR);
  Put(stream, kLF);
  // A device receives each finished line at once; a file waits until its buffer is full or it is
  // flushed or closed.
  EndStatement(stream);
}

void Flush(TextStream& stream) {
  if (stream.Mode == StreamMode::kOutput && PendingError == 0) Transfer(stream);
}

void EndStatement(TextStream& stream) {
  if (stream.Device && stream.Mode == StreamMode::kOutput && PendingError == 0) Transfer(stream);
}

void SetStopping(bool stopping) { g_stopping = stopping; }
