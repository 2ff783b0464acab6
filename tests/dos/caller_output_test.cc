/*
 * Checks that CallerOutput keeps bytes in order, by reading them back from a temporary file, and
 * that its failure on a pipe without a reader is lasting. WriteAll meets the same broken pipe and
 * must hand back the errno value.
 */
#include "dos/caller_output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "dos/write_all.h"

namespace dos {
namespace {

// The output went through the bare descriptor, leaving the shared offset at the end, so rewind
// must come before reading.
std::string ReadBack(FILE* file) {
  std::string seen;
  rewind(file);
  for (int c; (c = fgetc(file)) != EOF;) seen += static_cast<char>(c);
  return seen;
}

TEST(CallerOutputTest, PiecesGoOutInOrderWhateverTheirSize) {
  // Small pieces are buffered and large ones go straight through: around
  // the buffer's size both must keep their order.
  const struct {
    const char* what;
    std::vector<size_t> sizes;
  } cases[] = {
      {"small pieces", {1, 10, 100}},
      {"filling the buffer exactly", {16 * 1024}},
      {"one byte past it", {16 * 1024 - 1, 2}},
      {"a large piece after a small one", {5, 9000, 3}},
      {"pieces larger than the buffer", {40000, 1, 70000}},
  };
  for (const auto& c : cases) {
    FILE* file = tmpfile();
    std::string expected;
    {
      CallerOutput out(fileno(file));
      char fill = 'a';
      for (size_t size : c.sizes) {
        // Each piece gets its own letter: {5, 9000, 3} gives 5 a's, 9000 b's and 3 c's, so swapped
        // pieces would show.
        const std::string piece(size, fill++);
        out.Write(piece);
        expected += piece;
      }
      out.Line("end");
      expected += "end\r\n";
      EXPECT_TRUE(out.Flush()) << c.what;
    }
    EXPECT_EQ(ReadBack(file), expected) << c.what;
    fclose(file);
  }
}

TEST(CallerOutputTest, AFailedWriteStaysFailed) {
  // With the default action, SIGPIPE would kill the test process before the write could return an
  // error.
  signal(SIGPIPE, SIG_IGN);
  int caller[2];
  ASSERT_EQ(pipe(caller), 0);
  close(caller[0]);  // the caller hung up
  CallerOutput out(caller[1]);
  out.Line("hello");
  EXPECT_FALSE(out.failed());  // still in the buffer
  EXPECT_FALSE(out.Flush());
  EXPECT_TRUE(out.failed());
  // Even a piece larger than the buffer must not clear the earlier failure.
  out.Write(std::string(100000, 'x'));
  EXPECT_FALSE(out.Flush());
  close(caller[1]);
}

TEST(WriteAllTest, ReportsWhyAWriteFailed) {
  signal(SIGPIPE, SIG_IGN);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  EXPECT_TRUE(WriteAll(p[1], "abc", 3));
  char got[3];
  EXPECT_EQ(read(p[0], got, sizeof got), 3);
  close(p[0]);
  int error = 0;
  EXPECT_FALSE(WriteAll(p[1], "abc", 3, &error));
  EXPECT_EQ(error, EPIPE);
  close(p[1]);
}

}  // namespace
}  // namespace dos
