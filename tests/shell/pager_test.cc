/*
 * Runs text through the pager with the caller's keys already waiting, then compares everything
 * that reached the screen, prompts included. Page does the plumbing with a pipe for the keys and a
 * temporary file for the screen, and the table supplies text, keys and the expected result. A page
 * is 24 rows, and the pause comes only once more text follows.
 */
#include "shell/pager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

namespace shell {
namespace {

// The prompt is ten characters long; the carriage return, ten blanks and second carriage return
// wipe it and leave the cursor at the start of the row.
constexpr char kPause[] = "-- More --\r          \r";

std::string Lines(int count, const std::string& text = "line") {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += text + "\r\n";
  return lines;
}

// Pages `text` with the caller's `keys` waiting on a pipe; returns what the
// caller sees.
std::string Page(const std::string& text, const std::string& keys) {
  int key_pipe[2];
  EXPECT_EQ(pipe(key_pipe), 0);
  EXPECT_EQ(write(key_pipe[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  // With the write end closed, a pager that wants more keys than were given reads end of file;
  // left open, it would wait forever.
  close(key_pipe[1]);
  FILE* screen = tmpfile();
  {
    // The pager holds pointers to the output and the input, so it is declared last and destroyed
    // first.
    Output out(fileno(screen));
    dos::ConsoleInput caller(key_pipe[0]);
    Pager pager(&out, &caller);
    // In two pieces, so that a page may end across them.
    pager.Feed(std::string_view(text).substr(0, text.size() / 2));
    pager.Feed(std::string_view(text).substr(text.size() / 2));
  }
  close(key_pipe[0]);
  std::string seen;
  rewind(screen);
  for (int c; (c = fgetc(screen)) != EOF;) seen += static_cast<char>(c);
  fclose(screen);
  return seen;
}

// Rows are counted, not lines: 81 columns take two rows, so that line and 22 short ones fill the
// 24. Ten tabs reach column 80 and still take one row. Without keys, 60 lines pause once after 24
// and the other 36 run through.
TEST(PagerTest, PausesAfterEachFullPageWhenMoreFollows) {
  const std::string wide(80, 'w');
  const std::string esc = "\x1b[1;33m";
  const struct {
    const char* what;
    std::string text;
    std::string keys;
    std::string seen;
  } cases[] = {
      {"short", Lines(10), "\r\n", Lines(10)},
      {"exactly a page", Lines(24), "\r\n", Lines(24)},
      {"a page and a line", Lines(25), "\r\n", Lines(24) + kPause + Lines(1)},
      {"sixty lines", Lines(60), "\r\n\r\n", Lines(24) + kPause + Lines(24) + kPause + Lines(12)},
      {"bare LF lines count", std::string(25, '\n'), "\n", std::string(24, '\n') + kPause + "\n"},
      {"80 columns fill one row", Lines(25, wide), "\r\n", Lines(24, wide) + kPause + Lines(1, wide)},
      {"a longer line takes two rows", Lines(1, wide + "x") + Lines(23), "\r\n",
       Lines(1, wide + "x") + Lines(22) + kPause + Lines(1)},
      {"colour sequences take no room", Lines(25, esc + std::string(78, 'c')), "\r\n",
       Lines(24, esc + std::string(78, 'c')) + kPause + Lines(1, esc + std::string(78, 'c'))},
      {"tabs move to the next stop", Lines(25, std::string(10, '\t')), "\r\n",
       Lines(24, std::string(10, '\t')) + kPause + Lines(1, std::string(10, '\t'))},
      {"no caller keys: one pause, then the rest", Lines(60), "", Lines(24) + kPause + Lines(36)},
  };
  for (const auto& c : cases) EXPECT_EQ(Page(c.text, c.keys), c.seen) << c.what;
}

}  // namespace
}  // namespace shell
