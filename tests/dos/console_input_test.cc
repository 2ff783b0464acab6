/*
 * Feeds ConsoleInput from a pipe, a socket pair or a regular file, and checks both what a read
 * returns and what it leaves in the descriptor for the next reader. The usual order is to send the
 * bytes, close the writer where the end of input matters, then read through ReadOnce or ReadAll.
 * Sending and reading mostly share one thread, so the bytes must fit the kernel's buffer and a
 * line end or end of input must be there, or the test would hang. The signal tests also depend on
 * state outside the objects they create, which their fixture resets.
 */
#include "dos/console_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "dos/signals.h"
#include "temp_tree.h"

namespace dos {
namespace {

using namespace std::string_literals;

// The two ends of a pipe or a socket pair: the caller writes, the door reads.
class Line {
 public:
  explicit Line(bool socket = false) {
    int fds[2];
    // Either way fds[0] is the door's end and fds[1] the caller's. A pipe carries bytes only from
    // fds[1] to fds[0], while a socket pair also carries the echo back.
    const int made = socket ? socketpair(AF_UNIX, SOCK_STREAM, 0, fds) : pipe(fds);
    EXPECT_EQ(0, made);
    reader_ = fds[0];
    writer_ = fds[1];
  }
  ~Line() {
    close(reader_);
    CloseWriter();
  }
  int reader() const { return reader_; }
  // What came back to the caller's side (a socket's echo).
  std::string Echoed() const {
    // Taking the bytes consumes them, so a second call returns only what came since. MSG_DONTWAIT
    // makes recv fail once nothing is waiting, which ends the loop instead of blocking.
    std::string back;
    char chunk[512];
    ssize_t n;
    while ((n = recv(writer_, chunk, sizeof chunk, MSG_DONTWAIT)) > 0) back.append(chunk, n);
    return back;
  }
  void Send(const std::string& bytes) const {
    // A short write counts as a failure too. The length comes from the string, so NUL bytes inside
    // it are sent.
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(writer_, bytes.data(), bytes.size()));
  }
  void CloseWriter() {
    if (writer_ >= 0) close(writer_);
    // The destructor calls this again after a test has closed the writer; without the reset it
    // would close a descriptor number that may by then belong to something else.
    writer_ = -1;
  }
  // Whatever is still unread, without waiting for more.
  std::string Unread() const {
    const int flags = fcntl(reader_, F_GETFL);
    // With the writer still open, a blocking read would wait here once the pipe is empty. The old
    // flags are put back afterwards because a later console read on this descriptor has to wait as
    // before.
    fcntl(reader_, F_SETFL, flags | O_NONBLOCK);
    std::string rest;
    char chunk[256];
    ssize_t n;
    while ((n = read(reader_, chunk, sizeof chunk)) > 0) rest.append(chunk, n);
    fcntl(reader_, F_SETFL, flags);
    return rest;
  }

 private:
  int reader_ = -1;
  int writer_ = -1;
};

std::string ReadOnce(ConsoleInput& console, int size) {
  std::vector<uint8_t> buffer(size);
  int got = -1;
  EXPECT_EQ(0, console.Read(buffer.data(), size, &got));
  // A count of 0 and an untouched -1 both give an empty string, so callers tell an end of input
  // from a break by at_end().
  return std::string(buffer.begin(), buffer.begin() + (got > 0 ? got : 0));
}

// Every read until the end of input.
std::vector<std::string> ReadAll(ConsoleInput& console, int size) {
  std::vector<std::string> reads;
  // The bound keeps a console that never reports its end from looping for ever.
  for (int i = 0; i < 100; ++i) {
    std::string chunk = ReadOnce(console, size);
    if (chunk.empty()) break;
    reads.push_back(chunk);
  }
  return reads;
}

struct LineEndCase {
  const char* name;
  std::string sent;
  std::vector<std::string> lines;
  std::string unread_after_first;  // what a program started after one line would find
};

// Strings holding a NUL need the s suffix: "ONE\r\0TWO\r\0"s has 10 bytes, while the plain literal
// would stop at the first NUL, after 4.
const LineEndCase kLineEndCases[] = {
    {"CR LF", "ONE\r\nTWO\r\n", {"ONE\r\n", "TWO\r\n"}, "TWO\r\n"},
    {"LF", "ONE\nTWO\n", {"ONE\r\n", "TWO\r\n"}, "TWO\n"},
    {"CR NUL", "ONE\r\0TWO\r\0"s, {"ONE\r\n", "TWO\r\n"}, "TWO\r\0"s},
    // Nothing tells a CR sender's next byte from type-ahead but reading it;
    // it is kept for the door's next read.
    {"CR", "ONE\rTWO\r", {"ONE\r\n", "TWO\r\n"}, "WO\r"},
    {"empty lines",
     "\r\n\n\r\r\0X\r\n"s,
     {"\r\n", "\r\n", "\r\n", "\r\n", "X\r\n"},
     "\n\r\r\0X\r\n"s},
    {"mixed", "A\rB\nC\r\nD\r\0E"s, {"A\r\n", "B\r\n", "C\r\n", "D\r\n", "E"}, "\nC\r\nD\r\0E"s},
    {"NUL and Ctrl-Z inside a line", "A\0B\x1a\r\n"s, {"A\0B\x1a\r\n"s}, ""},
    // A terminal that makes CR an LF turns a CR NUL sender's line ends into
    // LF NUL; the NUL is left in a pipe and dropped when the next read meets it.
    {"LF NUL", "ONE\n\0TWO\n\0"s, {"ONE\r\n", "TWO\r\n"}, "\0TWO\n\0"s},
    {"LF NUL then an empty line", "A\n\0\nB\n"s, {"A\r\n", "\r\n", "B\r\n"}, "\0\nB\n"s},
    {"last line without an end", "ONE\r\nTWO", {"ONE\r\n", "TWO"}, "TWO"},
};

TEST(ConsoleInput, LineEndsBecomeCrLf) {
  for (const LineEndCase& c : kLineEndCases) {
    Line line;
    line.Send(c.sent);
    // Closing first gives the last read an end of input to find; otherwise it would wait for more.
    line.CloseWriter();
    ConsoleInput console(line.reader());
    EXPECT_EQ(c.lines, ReadAll(console, 128)) << c.name;
    EXPECT_TRUE(console.at_end()) << c.name;
  }
}

TEST(ConsoleInput, TypeAheadStaysInThePipe) {
  for (const LineEndCase& c : kLineEndCases) {
    Line line;
    line.Send(c.sent);
    ConsoleInput console(line.reader());
    EXPECT_EQ(c.lines[0], ReadOnce(console, 128)) << c.name;
    // In the mixed case the read that returns A also takes the B after the CR, so the pipe is left
    // with "\nC\r\nD\r\0E".
    EXPECT_EQ(c.unread_after_first, line.Unread()) << c.name;
  }
}

TEST(ConsoleInput, ASocketIsPeekedSoNothingIsKeptBack) {
  const struct {
    std::string sent;
    std::string unread;
  } cases[] = {
      {"ONE\rTWO\r", "TWO\r"}, {"ONE\r\nTWO\r\n", "TWO\r\n"}, {"ONE\r\0TWO"s, "TWO"},
      {"ONE\n\0TWO"s, "TWO"},  {"ONE\nTWO"s, "TWO"},
  };
  for (const auto& c : cases) {
    // Peeking shows in the first case: after "ONE\r" the T is seen but not taken, leaving "TWO\r"
    // where a pipe leaves "WO\r". A NUL after LF is also gone here, while a pipe still holds it.
    Line line(/*socket=*/true);
    line.Send(c.sent);
    ConsoleInput console(line.reader());
    EXPECT_EQ("ONE\r\n", ReadOnce(console, 128)) << c.sent;
    EXPECT_EQ(c.unread, line.Unread()) << c.sent;
  }
}

TEST(ConsoleInput, ARegularFileIsLeftJustPastTheLine) {
  dos_test::TempTree tree;
  const struct {
    std::string bytes;
    off_t offset;
  } cases[] = {{"ONE\rTWO\r", 4}, {"ONE\r\nTWO", 5}, {"ONE\r\0TWO"s, 5}, {"ONE\nTWO", 4}};
  for (const auto& c : cases) {
    tree.File("input", c.bytes);
    const int fd = open(tree.Path("input").c_str(), O_RDONLY);
    ConsoleInput console(fd);
    EXPECT_EQ("ONE\r\n", ReadOnce(console, 128));
    // Seeking by 0 reports the offset without moving it: 4 after "ONE\r", as the T belongs to the
    // next line, and 5 after "ONE\r\n".
    EXPECT_EQ(c.offset, lseek(fd, 0, SEEK_CUR)) << c.bytes;
    // Only the first case ends its second line, giving "TWO\r\n"; the others stop at the end of
    // the file, so just the first three bytes are compared.
    EXPECT_EQ("TWO", ReadOnce(console, 128).substr(0, 3));
    close(fd);
  }
}

TEST(ConsoleInput, ALineEndThatArrivesLaterIsDropped) {
  for (const std::string& second : {"\n"s, "\0"s}) {
    Line line;
    ConsoleInput console(line.reader());
    line.Send("ONE\r");
    EXPECT_EQ("ONE\r\n", ReadOnce(console, 128));  // returns without the second byte
    line.Send(second + "TWO\r\n");
    EXPECT_EQ("TWO\r\n", ReadOnce(console, 128));
  }
}

// The added CR LF counts towards the size, and a read stops at the end of a line even with room
// left: at size 3, "AB\r\n" comes as "AB\r" and "\n", and C waits for the next read.
TEST(ConsoleInput, ALongLineTakesSeveralReads) {
  const struct {
    int size;
    std::string sent;
    std::vector<std::string> reads;
  } cases[] = {
      {4, "ABCDEFGHIJ\r\nX\r\n", {"ABCD", "EFGH", "IJ\r\n", "X\r\n"}},
      {3, "AB\r\nC\n", {"AB\r", "\n", "C\r\n"}},  // CR LF straddles two reads
      {1, "A\rB", {"A", "\r", "\n", "B"}},
      {2, "AB\n", {"AB", "\r\n"}},
  };
  for (const auto& c : cases) {
    Line line;
    line.Send(c.sent);
    line.CloseWriter();
    ConsoleInput console(line.reader());
    EXPECT_EQ(c.reads, ReadAll(console, c.size)) << c.size << " " << c.sent;
  }
}

TEST(ConsoleInput, BackspaceAndDeleteEditTheLine) {
  const struct {
    const char* name;
    // The DEL literal is split after \x7f because a hex escape takes every hex digit that follows
    // and would swallow the 0.
    std::string typed;
    std::string line;
  } cases[] = {
      {"two Backspaces", "GAMSE\b\bES\r", "GAMES\r\n"},
      {"DEL as a terminal sends it",
       "pkz11X\x7f"
       "0\r",
       "pkz110\r\n"},
      {"more than was typed", "A\b\b\x7f\bB\r", "B\r\n"},
      {"at the start of a line", "\bX\r", "X\r\n"},
      {"a control character goes whole", "A\x01\bB\r", "AB\r\n"},
  };
  for (bool socket : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(socket ? "socket, " : "pipe, ") + c.name);
      Line line(socket);
      line.Send(c.typed);
      ConsoleInput console(line.reader());
      EXPECT_EQ(c.line, ReadOnce(console, 128));
    }
  }
}

TEST(ConsoleInput, ASocketGetsTheEchoAPipeNone) {
  const struct {
    std::string typed;
    // An erased character is echoed as "\b \b": step back, blank it, step back again. In the
    // second case the second DEL finds an empty line and echoes nothing.
    std::string echo;
  } cases[] = {
      {"GAMSE\b\bES\r", "GAMSE\b \b\b \bES\r\n"},
      {"A\x7f\x7f\n", "A\b \b\r\n"},
      {"\x1b[A\b\r\0", "^[[A\b \b\r\n"s},  // a control character shows as two
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Line socket(/*socket=*/true);
    socket.Send(c.typed);
    ConsoleInput on_socket(socket.reader());
    ReadOnce(on_socket, 128);
    EXPECT_EQ(c.echo, socket.Echoed());

    Line pipe_line;
    pipe_line.Send(c.typed);
    ConsoleInput on_pipe(pipe_line.reader());
    ReadOnce(on_pipe, 128);
    EXPECT_EQ("", pipe_line.Echoed());
  }
}

TEST(ConsoleInput, ALineHoldsTheLongestAnswerAndNoMore) {
  Line line(/*socket=*/true);
  // The line takes kLineMax characters and refuses the last two; the Backspace then removes one
  // that was kept, leaving kLineMax - 1.
  line.Send(std::string(ConsoleInput::kLineMax + 2, 'x') + "\b\rNEXT\r");
  ConsoleInput console(line.reader());
  std::string first;
  while (first.empty() || first.back() != '\n') first += ReadOnce(console, 100);
  EXPECT_EQ(std::string(ConsoleInput::kLineMax - 1, 'x') + "\r\n", first);
  EXPECT_EQ("NEXT\r\n", ReadOnce(console, 128));
  const std::string echo = line.Echoed();
  EXPECT_EQ(2, std::count(echo.begin(), echo.end(), '\a'));  // the two that did not fit
}

TEST(ConsoleInput, SkipLineEchoesNothing) {
  Line line(/*socket=*/true);
  line.Send("any key\r");
  ConsoleInput console(line.reader());
  EXPECT_TRUE(console.SkipLine());
  EXPECT_EQ("", line.Echoed());
}

TEST(ConsoleInput, EndOfInputStaysTheEnd) {
  Line line;
  line.Send("LAST\r\n");
  line.CloseWriter();
  ConsoleInput console(line.reader());
  EXPECT_EQ("LAST\r\n", ReadOnce(console, 128));
  for (int i = 0; i < 3; ++i) EXPECT_EQ("", ReadOnce(console, 128));
  EXPECT_FALSE(console.SkipLine());
  EXPECT_TRUE(console.at_end());
}

TEST(ConsoleInput, SkipLineDropsOneLine) {
  Line line;
  // On a pipe the byte after the CR has to be read to see whether it belongs to the line end, so
  // the K must be kept for the next read.
  line.Send(std::string(300, 'x') + "\rKEEP\r\nTAIL");
  line.CloseWriter();
  ConsoleInput console(line.reader());
  EXPECT_TRUE(console.SkipLine());
  EXPECT_EQ("KEEP\r\n", ReadOnce(console, 128));
  EXPECT_FALSE(console.SkipLine());  // TAIL has no line end
}

class ConsoleSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    // A flag left set by an earlier test would end this test's first read.
    ClearSignalFlags();
    handlers_.Install();
  }
  void TearDown() override {
    // Once the handlers are out, none of them can set a flag again after the clearing below.
    handlers_.Restore();
    ClearSignalFlags();
  }
  SignalHandlers handlers_;
};

TEST_F(ConsoleSignals, HangupEndsTheInput) {
  Line line;
  line.Send("TYPED\r\n");
  ConsoleInput console(line.reader());
  // raise returns only after the handler has run, so the hang-up is known before the read starts;
  // it wins over the typed line, which stays unread.
  raise(SIGHUP);
  EXPECT_EQ("", ReadOnce(console, 128));
  EXPECT_TRUE(console.at_end());
  EXPECT_EQ("TYPED\r\n", line.Unread());
}

TEST_F(ConsoleSignals, ABreakEndsAWaitingRead) {
  Line line;
  ConsoleInput console(line.reader());
  // Taken outside the lambda, where pthread_self would name the breaker thread; the signal has to
  // reach the thread that waits in the read.
  const pthread_t reader = pthread_self();
  std::thread breaker([reader] { pthread_kill(reader, SIGINT); });
  // Whether the signal comes before the wait or during it, the read returns.
  EXPECT_EQ("", ReadOnce(console, 128));
  breaker.join();
  EXPECT_TRUE(BreakSignalled());
  // A break ends one read, not the input.
  EXPECT_FALSE(console.at_end());
}

TEST(ConsoleInputTest, ASocketClosedWithTheDoorsOutputUnreadIsAHangUp) {
  // The caller's side closes with bytes the door wrote still unread: the
  // door's side then reads a reset, not the stream's end.
  Line line(/*socket=*/true);
  ConsoleInput console(line.reader());
  const std::string unread(4096, 'x');
  ASSERT_EQ(static_cast<ssize_t>(unread.size()),
            write(line.reader(), unread.data(), unread.size()));
  line.CloseWriter();
  EXPECT_TRUE(console.HungUp());
  uint8_t byte = 0;
  // Starting from -1 shows that Read itself stored the 0.
  int got = -1;
  EXPECT_EQ(0, console.Read(&byte, 1, &got));
  EXPECT_EQ(0, got);
}

}  // namespace
}  // namespace dos
