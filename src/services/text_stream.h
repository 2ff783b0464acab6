// Text streams: every byte the door reads or writes passes through them,
// the caller's keystrokes, the screens, the drop file, the area control
// file and the cleanup list.
//
// A stream holds its own buffer: 128 bytes for writing and for reading the
// console, as DOS uses it; a file is read ahead 4 KiB at a time, which
// changes nothing but the number of reads (a control file of many areas
// takes a few dozen instead of thousands). Failures are reported only by
// setting PendingError (io_errors.h); while an error is pending, reads and
// writes do nothing, so a statement is always followed by CheckIo or
// TakeIoResult. Bytes are not translated: a byte read is the byte in the
// file.
//
// Line ends: a CR, with an LF after it belonging to it. Files written on a
// Linux host end their lines in LF alone, so a bare LF ends a line too
// (ReadText stops before it, SkipLine consumes it), unless the stream's
// BareLf rule says otherwise. A Ctrl-Z byte, like the physical end, ends the
// text for everything but ReadChar.
#pragma once

#include <cstdint>
#include <string_view>

#include "dos/platform.h"
#include "services/short_string.h"

constexpr int kStreamBufferSize = 128;
constexpr int kFileReadAhead = 4096;
constexpr int kStreamNameMax = 79;
constexpr uint8_t kCtrlZ = 26;

enum class StreamMode { kUnbound, kClosed, kInput, kOutput };

// What a line feed without a CR before it is to a stream's reader.
enum class BareLf {
  kEndsLine,  // Linux text: a line end, like CR LF
  kIsText,    // DOS text: an ordinary character
  // The file's first line end decides for the whole file: a CR (with or
  // without its LF) makes a bare LF text from then on, a bare LF makes it a
  // line end. For files whose fields hold what callers typed.
  kAsTheFirstLine,
};

struct TextStream {
  ShortString<kStreamNameMax> Name;
  StreamMode Mode = StreamMode::kUnbound;
  dos::Handle Handle = -1;
  uint8_t Buffer[kFileReadAhead] = {};
  int BufferPos = 0;
  int BufferEnd = 0;
  bool Device = false;
  // The last refill brought no byte: the physical end of the file, or of
  // the caller's input.
  bool AtPhysicalEnd = false;
  BareLf BareLfRule = BareLf::kEndsLine;  // Bind sets kEndsLine
  // The drop file: opened for reading from the host path the board named
  // (QUARLO_DROP_FILE), when it named one, instead of by Name. Bind clears it.
  bool FromBoard = false;
};

extern TextStream StandardInput;
extern TextStream StandardOutput;

void Bind(TextStream& stream, std::string_view name);
void OpenRead(TextStream& stream);
void OpenWrite(TextStream& stream);
void OpenAppend(TextStream& stream);
void Close(TextStream& stream);

// Takes characters up to the line end or the end of the text, at most
// `maximum`; the line end stays unread. Returns the number taken.
int ReadTextInto(TextStream& stream, char* out, int maximum);
template <int N>
void ReadText(TextStream& stream, ShortString<N>& text, int maximum = N) {
  text.length = ReadTextInto(stream, text.chars, maximum < N ? maximum : N);
  text.chars[text.length] = 0;
}
// What ended a field (ReadField).
enum class FieldEnd { kDelimiter, kLine, kText };
// Takes characters up to `delimiter`, which is consumed with them, or up to
// the line end or the end of the text, which stay unread; the first
// `maximum` taken are appended to `text` (up to its capacity), the rest are
// dropped. A field of a control file, read in one pass over the buffer.
FieldEnd ReadFieldInto(TextStream& stream, char delimiter, char* out, int* length, int maximum);
template <int N>
FieldEnd ReadField(TextStream& stream, char delimiter, ShortString<N>& text) {
  const FieldEnd end = ReadFieldInto(stream, delimiter, text.chars, &text.length, N);
  text.chars[text.length] = 0;
  return end;
}
uint8_t ReadChar(TextStream& stream);
int32_t ReadNumber(TextStream& stream);
void SkipLine(TextStream& stream);
bool AtEnd(TextStream& stream);
// The next byte without consuming it; -1 at the end of the text (a Ctrl-Z
// byte or the physical end) or when the stream cannot be read.
int PeekChar(TextStream& stream);

void WriteText(TextStream& stream, std::string_view text, int width = 0);
void WriteChar(TextStream& stream, uint8_t c, int width = 0);
void WriteNumber(TextStream& stream, int32_t n, int width = 0);
void WriteLineEnd(TextStream& stream);
void EndStatement(TextStream& stream);
// Delivers what an output stream holds, device or file, while no error is
// pending.
void Flush(TextStream& stream);

// True when the stream's input has ended (its physical end was met, or a
// Ctrl-Z byte is next), looked at without waiting for more input. For the
// caller's line this means no answer can come any more.
bool InputEnded(const TextStream& stream);

// While the door stops, the standard streams are closed, and a break seen
// then must not start a second stop.
void SetStopping(bool stopping);
