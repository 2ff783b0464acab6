/*
 * Exercises text streams against a fake platform whose files, console input and failures are plain
 * fields. Reads go through a look-ahead buffer and stop at line ends and Ctrl-Z; writes collect in
 * a buffer that is delivered at the end of a statement for a device and in blocks for a file. All
 * calls share PendingError: the first error stays and turns later reads and writes into nothing
 * until TakeIoResult clears it. The last tests cover the ways the door stops, which the fake turns
 * into a FakeExit exception.
 */
#include "services/text_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "services/fake_platform.h"
#include "services/io_errors.h"
#include "services/process.h"

namespace quarlo_test {
namespace {

class TextStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { os = &InstallFakePlatform(); }

  // Opens a file of the given bytes for reading.
  TextStream& FileWith(const std::string& bytes) {
    // The file is stored in upper case and bound in lower case, so opening it also depends on the
    // name matching regardless of case.
    os->files["T.TXT"] = bytes;
    Bind(file, "t.txt");
    OpenRead(file);
    EXPECT_EQ(PendingError, 0);
    return file;
  }

  FakePlatform* os = nullptr;
  // FileWith returns this one stream on each call, so the loops close it before they ask for the
  // next file.
  TextStream file;
};

// Reads at most max characters of the current line and leaves the line end unread. The buffer
// holds 255, which is the largest useful max.
std::string Text(TextStream& s, int max) {
  ShortString<255> t;
  ReadText(s, t, max);
  return std::string(t.view());
}

TEST_F(TextStreamTest, ReadTextStopsAtLineEndsAndTheMaximum) {
  struct Case {
    const char* name;
    std::string bytes;
    int max;
    std::string first, after_skip;
  } cases[] = {
      {"cut at maximum, skip drops the rest", "ABCDEFGHIJ\r\nKL\r\n", 8, "ABCDEFGH", "KL"},
      {"empty line", "\r\nX\r\n", 8, "", "X"},
      {"bare LF ends a line", "AB\nCD\n", 8, "AB", "CD"},
      {"CR alone ends a line", "AB\rCD", 8, "AB", "CD"},
      {"last line without line end", "AB", 8, "AB", ""},
      {"Ctrl-Z ends the text",
       "AB\x1A"
       "CD\r\n",
       8, "AB", ""},
      // A file is read ahead kFileReadAhead bytes at a time.
      {"a line across two reads of the file",
       std::string(kFileReadAhead - 3, 'x') + "\r\nABCDEFGH\r\n", 255, std::string(255, 'x'),
       "ABCDEFGH"},
  };
  // In the last case the x's, CR, LF and the letter A fill the first read exactly, so B must come
  // from the second. The 255 expected x's need kFileReadAhead to be at least 258. SkipLine then
  // has to drop the x's that did not fit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextStream& s = FileWith(c.bytes);
    EXPECT_EQ(Text(s, c.max), c.first);
    SkipLine(s);
    EXPECT_EQ(Text(s, c.max), c.after_skip);
    EXPECT_EQ(PendingError, 0);
    Close(s);
  }
}

TEST_F(TextStreamTest, ReadTextWithoutSkipLineGoesOnWithTheSameLine) {
  TextStream& s = FileWith("ABCDEFGHIJ\r\n");
  EXPECT_EQ(Text(s, 8), "ABCDEFGH");
  EXPECT_EQ(Text(s, 8), "IJ");
  EXPECT_EQ(Text(s, 8), "");  // at the line end nothing is consumed
  // The CR and LF are still unread, so the stream is not at its end until SkipLine has taken them.
  EXPECT_FALSE(AtEnd(s));
  SkipLine(s);
  EXPECT_TRUE(AtEnd(s));
}

// The reads that respect Ctrl-Z leave it in place, so they can be repeated and keep finding the
// end. ReadChar alone consumes the mark, after which B is readable again. At the physical end it
// returns the same character, so its result does not tell the two apart.
TEST_F(TextStreamTest, CtrlZStopsEverythingButReadChar) {
  TextStream& s = FileWith(
      "A\x1A"
      "B");
  EXPECT_EQ(ReadChar(s), 'A');
  EXPECT_TRUE(AtEnd(s));
  SkipLine(s);
  EXPECT_EQ(Text(s, 8), "");
  EXPECT_EQ(ReadNumber(s), 0);
  EXPECT_TRUE(AtEnd(s));
  EXPECT_EQ(ReadChar(s), kCtrlZ);  // steps over the data byte
  EXPECT_EQ(ReadChar(s), 'B');
  EXPECT_TRUE(AtEnd(s));
  EXPECT_EQ(ReadChar(s), kCtrlZ);  // the physical end: nothing consumed
  EXPECT_EQ(PendingError, 0);
}

// ReadChar does not join CR and LF into one line end; each byte takes a call of its own.
TEST_F(TextStreamTest, ReadCharReturnsLineEndBytes) {
  TextStream& s = FileWith("\r\nX");
  EXPECT_EQ(ReadChar(s), '\r');
  EXPECT_EQ(ReadChar(s), '\n');
  EXPECT_EQ(ReadChar(s), 'X');
}

// ReadNumber skips blanks, tabs and line ends, then takes all characters up to the next blank,
// line end or Ctrl-Z as one token. The whole token must be a number: "10,20 x" fails with 106, and
// " x" is left to read. Hex may use all 32 bits, so $ffffffff is -1, while decimal digits stop at
// 2147483647 and even -2147483648 is refused. No token at all gives 0 without an error.
TEST_F(TextStreamTest, ReadNumberForms) {
  struct Case {
    std::string bytes;
    int32_t value;
    int error;
    std::string rest;  // what a ReadText finds after the number
  } cases[] = {
      {"  \t\r\n12\r\n", 12, 0, ""},
      {"12 34", 12, 0, " 34"},
      {"-15", -15, 0, ""},
      {"+7", 7, 0, ""},
      {"$1F", 31, 0, ""},
      {"-$10", -16, 0, ""},
      {"$ffffffff", -1, 0, ""},
      {"$000000001", 1, 0, ""},
      {"010", 10, 0, ""},
      {"2147483647", 2147483647, 0, ""},
      {"2147483648", 0, 106, ""},
      {"-2147483648", 0, 106, ""},
      {"$100000000", 0, 106, ""},
      {"10,20 x", 0, 106, " x"},
      {"10x", 0, 106, ""},
      {"1.5", 0, 106, ""},
      {"-", 0, 106, ""},
      {"$", 0, 106, ""},
      {"+$", 0, 106, ""},
      {"word 2", 0, 106, " 2"},
      {"", 0, 0, ""},
      {"   \r\n", 0, 0, ""},
      {"\x1A"
       "5",
       0, 0, ""},
      {"5\x1A"
       "6",
       5, 0, ""},
      // The first 32 characters of a long token count; the rest is dropped.
      {std::string(40, '1'), 0, 106, ""},
      {std::string(31, '0') + "7" + "xxxxxxxx", 7, 0, ""},
  };
  // In the last case 31 zeros and the 7 make up the 32 characters that count, so the x's after
  // them do no harm. Forty ones are cut to 32, which is still too large and gives 106.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TextStream& s = FileWith(c.bytes);
    EXPECT_EQ(ReadNumber(s), c.value);
    // The error has to be taken before the rest is read, since Text returns nothing while one is
    // pending.
    EXPECT_EQ(TakeIoResult(), c.error);
    EXPECT_EQ(Text(s, 255), c.rest);
    Close(s);
  }
}

TEST_F(TextStreamTest, APendingErrorTurnsReadsAndWritesIntoNothing) {
  TextStream& s = FileWith("12\r\nAB\r\n");
  SetIoError(2);
  EXPECT_EQ(ReadNumber(s), 0);
  EXPECT_EQ(Text(s, 8), "");
  // AtEnd is false under a pending error, so a loop that waits only for AtEnd does not stop while
  // the error stands.
  EXPECT_FALSE(AtEnd(s));
  EXPECT_EQ(ReadChar(s), kCtrlZ);
  WriteText(StandardOutput, "lost");
  WriteLineEnd(StandardOutput);
  EXPECT_EQ(os->console_output, "");
  EXPECT_EQ(TakeIoResult(), 2);  // the old error, not a later one
  // The 12 is still there: the calls made under the error consumed nothing.
  EXPECT_EQ(ReadNumber(s), 12);
}

// Each wrong use has its own number, and each is taken at once because a pending error would hide
// the next. A failed OpenRead leaves the stream closed.
TEST_F(TextStreamTest, ModeErrors) {
  TextStream never_bound;
  OpenRead(never_bound);
  EXPECT_EQ(TakeIoResult(), 102);
  TextStream closed;
  Bind(closed, "x");
  Close(closed);
  EXPECT_EQ(TakeIoResult(), 103);
  ReadChar(StandardOutput);
  EXPECT_EQ(TakeIoResult(), 104);
  WriteText(StandardInput, "x");
  EXPECT_EQ(TakeIoResult(), 105);
  Bind(closed, "missing.txt");
  OpenRead(closed);
  EXPECT_EQ(TakeIoResult(), 2);
  EXPECT_EQ(closed.Mode, StreamMode::kClosed);
}

TEST_F(TextStreamTest, OpenReadOnAnOpenStreamRewinds) {
  TextStream& s = FileWith("AB\r\nCD\r\n");
  SkipLine(s);
  OpenRead(s);
  EXPECT_EQ(Text(s, 8), "AB");
  Close(s);
  // Opening again must release the first handle. A leaked one would still be counted after the
  // single Close.
  EXPECT_EQ(os->open_handles(), 0);
}

// OpenAppend looks for Ctrl-Z in the last 128 bytes only and cuts the file at the first one found
// there. In the last case the file has 201 bytes, so the search starts at offset 73 and the mark
// at offset 0 stays.
TEST_F(TextStreamTest, OpenAppendDropsATrailingEndOfFileMark) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"mark at the end", "DEL A\r\n\x1A", "DEL A\r\nDEL B\r\n"},
      {"junk after the mark", "DEL A\r\n\x1A\x1A junk", "DEL A\r\nDEL B\r\n"},
      {"no mark", "DEL A\r\n", "DEL A\r\nDEL B\r\n"},
      {"mark before the last 128 bytes stays", "\x1A" + std::string(200, 'x'),
       "\x1A" + std::string(200, 'x') + "DEL B\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    os->files["K.BAT"] = c.before;
    TextStream k;
    Bind(k, "K.BAT");
    OpenAppend(k);
    WriteText(k, "DEL B");
    WriteLineEnd(k);
    Close(k);
    EXPECT_EQ(PendingError, 0);
    // Compared only after Close, because the appended text waits in the stream's buffer until
    // then.
    EXPECT_EQ(os->files["K.BAT"], c.after);
  }
  TextStream missing;
  Bind(missing, "NONE.BAT");
  OpenAppend(missing);
  EXPECT_EQ(TakeIoResult(), 2);
  EXPECT_EQ(missing.Mode, StreamMode::kClosed);
  // Appending to a missing file is an error and must not create it.
  EXPECT_FALSE(os->files.count("NONE.BAT"));
}

TEST_F(TextStreamTest, DeviceDeliversPerStatementAndFilePer128Bytes) {
  WriteText(StandardOutput, "Prompt: ");
  EXPECT_TRUE(os->output_write_sizes.empty());
  EndStatement(StandardOutput);
  WriteText(StandardOutput, "line");
  WriteLineEnd(StandardOutput);
  // "Prompt: " is 8 bytes, and "line" with CR and LF is 6. Each statement is one write.
  EXPECT_EQ(os->output_write_sizes, (std::vector<int>{8, 6}));

  os->output_write_sizes.clear();
  os->output_is_device = false;
  Bind(StandardOutput, "");
  OpenWrite(StandardOutput);
  for (int i = 0; i < 30; ++i) {
    WriteText(StandardOutput, "0123456789");
    WriteLineEnd(StandardOutput);
  }
  // Thirty lines of 12 bytes make 360: two full blocks of 128 during the loop, and the remaining
  // 104 at Close. Lines are split wherever a block fills up.
  EXPECT_EQ(os->output_write_sizes, (std::vector<int>{128, 128}));
  Close(StandardOutput);
  EXPECT_EQ(os->output_write_sizes, (std::vector<int>{128, 128, 104}));
}

TEST_F(TextStreamTest, ShortWriteIsAnErrorOnlyForFiles) {
  os->short_write_bytes = 3;
  TextStream f;
  Bind(f, "OUT.TXT");
  OpenWrite(f);
  WriteText(f, "hello");
  Close(f);
  // Only 3 of the 5 bytes are accepted when Close delivers the buffer. The error is reported, yet
  // the stream still ends up closed.
  EXPECT_EQ(TakeIoResult(), 101);
  EXPECT_EQ(f.Mode, StreamMode::kClosed);

  // For the console, the platform's own error number is passed on unchanged. The caller's input
  // has not ended here, so the door does not stop.
  os->write_error = 160;
  WriteText(StandardOutput, "x");
  EndStatement(StandardOutput);
  EXPECT_EQ(TakeIoResult(), 160);
}

// A width pads on the left and never cuts: 7 in width 3 gets two blanks, while ABCDE and 1234 in
// width 3 come out whole. The smallest number is written as a subtraction because 2147483648 does
// not fit an int.
TEST_F(TextStreamTest, WriteFieldWidths) {
  WriteNumber(StandardOutput, 7, 3);
  WriteText(StandardOutput, "ABCDE", 3);
  WriteChar(StandardOutput, 'x', 2);
  WriteNumber(StandardOutput, -42, 0);
  WriteNumber(StandardOutput, 1234, 3);
  WriteNumber(StandardOutput, -2147483647 - 1, 0);
  EndStatement(StandardOutput);
  EXPECT_EQ(os->console_output, "  7ABCDE x-421234-2147483648");
}

TEST_F(TextStreamTest, ReadFailureIsPending) {
  os->files["T.TXT"] = "AB";
  os->read_error = 162;
  TextStream s;
  Bind(s, "T.TXT");
  OpenRead(s);
  // Opening succeeds; the failure appears only with the first read, which then returns no text.
  EXPECT_EQ(Text(s, 8), "");
  EXPECT_EQ(TakeIoResult(), 162);
}

TEST_F(TextStreamTest, ConsoleEmptyAnswerAfterReadChar) {
  // ReadChar takes the CR of an empty answer; the LF after it is a line end
  // of its own, so the SkipLine after it stops there and the caller's next
  // line is left for the next read.
  os->console_input = "\r\nnext\r\nlast\r\n";
  EXPECT_EQ(ReadChar(StandardInput), '\r');
  SkipLine(StandardInput);
  EXPECT_EQ(Text(StandardInput, 8), "next");
}

TEST_F(TextStreamTest, InputEndedOnlyAtTheRealEnd) {
  os->console_input = "x\r\n";
  EXPECT_FALSE(InputEnded(StandardInput));
  EXPECT_EQ(Text(StandardInput, 8), "x");
  SkipLine(StandardInput);
  // InputEnded does not try a read itself. It turns true only after a read has met the end, as the
  // empty Text below does.
  EXPECT_FALSE(InputEnded(StandardInput));  // nothing has said the end yet
  EXPECT_EQ(Text(StandardInput, 8), "");
  EXPECT_TRUE(InputEnded(StandardInput));
}

TEST_F(TextStreamTest, ErrorStopReportsTheCheckAndExitsWithTheNumber) {
  WriteText(StandardOutput, "Choice: ");
  EndStatement(StandardOutput);
  SetIoError(2);
  try {
    CheckIo(0x0003, 0x0041);
    FAIL() << "CheckIo returned";
  } catch (const FakeExit& e) {
    EXPECT_EQ(e.code, 2);
  }
  // The two arguments are printed as hex segment and offset, and the pending number with three
  // digits. The message goes straight to the platform instead of through the StandardOutput
  // stream.
  EXPECT_EQ(os->direct_output, "Runtime error 002 at 0003:0041.\r\n");
  EXPECT_EQ(os->log.back(), "restore");
}

TEST_F(TextStreamTest, StopDoorDeliversBufferedOutputFirst) {
  os->output_is_device = false;
  Bind(StandardOutput, "");
  OpenWrite(StandardOutput);
  WriteText(StandardOutput, "bye");
  try {
    StopDoor(0);
  } catch (const FakeExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  // The text was still in the buffer when StopDoor was called, so finding it here shows that
  // stopping flushes. A stop with code 0 prints no message.
  EXPECT_EQ(os->console_output, "bye");
  EXPECT_EQ(os->direct_output, "");
}

TEST_F(TextStreamTest, AFailedWriteToAGoneCallerEndsTheDoorAsQuitDoes) {
  // Only once the caller's input has ended does a failed write to the
  // caller mean a hang-up; before that, and for other failures, it is an
  // error like any other.
  struct Case {
    const char* name;
    bool input_ended;
    int write_error;
    int stop;  // -1: no stop, the error is pending
  } cases[] = {
      {"connection gone after the end", true, 160, 0},
      {"terminal hung up after the end", true, 162, 0},
      {"connection gone with input open", false, 160, -1},
      {"a full device after the end", true, 101, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new platform. Installing it must also clear PendingError: the third case
    // leaves 160, which would turn the writes of the fourth into nothing.
    os = &InstallFakePlatform();
    os->input_ended = c.input_ended;
    os->write_error = c.write_error;
    int stop = -1;
    try {
      WriteText(StandardOutput, "Choice: ");
      EndStatement(StandardOutput);
    } catch (const FakeExit& e) {
      stop = e.code;
    }
    EXPECT_EQ(stop, c.stop);
    // A stop leaves no error pending, while a case without a stop keeps the platform's number for
    // the caller to take.
    EXPECT_EQ(PendingError, c.stop == 0 ? 0 : c.write_error);
    EXPECT_EQ(os->direct_output, "");
  }
}

// WriteText only fills the buffer, so the break is noticed at EndStatement, the first call that
// goes to the platform. It exits without a runtime error message.
TEST_F(TextStreamTest, BreakStopsAtTheNextRequestWith255) {
  os->break_requested = true;
  WriteText(StandardOutput, "x");
  try {
    EndStatement(StandardOutput);
    FAIL() << "no stop";
  } catch (const FakeExit& e) {
    EXPECT_EQ(e.code, 255);
  }
  EXPECT_EQ(os->direct_output, "");
}

}  // namespace
}  // namespace quarlo_test
