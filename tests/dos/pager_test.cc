#include "dos/pager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

namespace dos {
namespace {

using namespace std::string_literals;

const std::string kPause = "-- More --\r          \r";

// Numbered lines, so that a line lost or shown twice shows.
std::string Lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

std::string Times(int count, const std::string& piece) {
  std::string s;
  for (int i = 0; i < count; ++i) s += piece;
  return s;
}

std::string Repeat(int count, const std::string& line) { return Times(count, line + "\r\n"); }

// A pipe holding the caller's keys: these bytes, then the end of input.
class Keys {
 public:
  explicit Keys(const std::string& typed) {
    int p[2];
    EXPECT_EQ(pipe(p), 0);
    EXPECT_EQ(write(p[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    close(p[1]);
    fd_ = p[0];
  }
  ~Keys() { close(fd_); }
  int fd() const { return fd_; }
  // What the pager left unread.
  std::string Unread() const {
    std::string rest;
    char chunk[256];
    ssize_t n;
    while ((n = read(fd_, chunk, sizeof chunk)) > 0) rest.append(chunk, static_cast<size_t>(n));
    return rest;
  }

 private:
  int fd_ = -1;
};

std::string ReadBack(FILE* screen) {
  std::string seen;
  rewind(screen);
  for (int c; (c = fgetc(screen)) != EOF;) seen += static_cast<char>(c);
  return seen;
}

// Pages `text` with the caller's `typed` keys waiting (no keys at all when
// null); returns what the caller sees.
std::string Page(const std::string& text, const std::optional<std::string>& typed) {
  FILE* screen = tmpfile();
  {
    Keys keys(typed.value_or(""));
    ConsoleInput caller(keys.fd());
    CallerOutput out(fileno(screen));
    Pager pager(&out, typed ? &caller : nullptr);
    // In two pieces, so that a page may end across them.
    pager.Feed(std::string_view(text).substr(0, text.size() / 2));
    pager.Feed(std::string_view(text).substr(text.size() / 2));
  }
  std::string seen = ReadBack(screen);
  fclose(screen);
  return seen;
}

TEST(PagerTest, PausesAfterEachFullPageWhenMoreFollows) {
  const std::string wide(80, 'w');
  const std::string coloured = "\x1b[1;33m" + std::string(79, 'c') + "\x1b[0m";
  const struct {
    const char* what;
    std::string text;
    std::optional<std::string> keys;
    std::string seen;
  } cases[] = {
      {"short", Lines(1, 10), "\r\n", Lines(1, 10)},
      {"exactly a page", Lines(1, 24), "\r\n", Lines(1, 24)},
      {"a page and a line", Lines(1, 25), "\r\n", Lines(1, 24) + kPause + Lines(25, 25)},
      {"sixty lines", Lines(1, 60), "\r\n\n",
       Lines(1, 24) + kPause + Lines(25, 48) + kPause + Lines(49, 60)},
      {"a last page exactly full", Lines(1, 48), "\r\n\n", Lines(1, 24) + kPause + Lines(25, 48)},
      {"bare LF lines count", std::string(25, '\n'), "\n", std::string(24, '\n') + kPause + "\n"},
      {"80 columns fill one row", Repeat(25, wide), "\r\n",
       Repeat(24, wide) + kPause + Repeat(1, wide)},
      {"a longer line takes two rows", Repeat(1, wide + "x") + Lines(1, 23), "\r\n",
       Repeat(1, wide + "x") + Lines(1, 22) + kPause + Lines(23, 23)},
      // 23 short lines, then one of 170 characters: it takes three rows, so
      // the page is full after its first 80 characters.
      {"a page ends inside a line", Lines(1, 23) + std::string(170, 'w') + "\r\nend\r\n", "\n",
       Lines(1, 23) + std::string(80, 'w') + kPause + std::string(90, 'w') + "\r\nend\r\n"},
      {"colour sequences take no room", Repeat(30, coloured), "\r\n",
       Repeat(24, coloured) + kPause + Repeat(6, coloured)},
      {"tabs move to the next stop", Repeat(25, std::string(10, '\t')), "\r\n",
       Repeat(24, std::string(10, '\t')) + kPause + Repeat(1, std::string(10, '\t'))},
      // Any key goes on, as at DOS's MORE; a line end takes its second byte
      // along (CR LF, CR NUL), so that it is one key.
      {"any key goes on", Lines(1, 60), "x ",
       Lines(1, 24) + kPause + Lines(25, 48) + kPause + Lines(49, 60)},
      {"CR NUL is one key", Lines(1, 100), "\r\0 "s,
       Lines(1, 24) + kPause + Lines(25, 48) + kPause + Lines(49, 72) + kPause + Lines(73, 100)},
      // Once the caller's input ends there is no one to wait for.
      {"one Enter, then the end", Lines(1, 80), "\n",
       Lines(1, 24) + kPause + Lines(25, 48) + kPause + Lines(49, 80)},
      {"no caller keys: one pause, then the rest", Lines(1, 60), "",
       Lines(1, 24) + kPause + Lines(25, 60)},
      {"no caller's input at all: no pause", Lines(1, 60), std::nullopt, Lines(1, 60)},
      // Digits, line ends and box-drawing characters never end a sequence:
      // one left open ends at the line end.
      {"an unended ESC [ ends at the line end", "\x1b[" + Repeat(30, "2024 \xb0\xb1\xb2"), "\r\n",
       "\x1b[" + Repeat(24, "2024 \xb0\xb1\xb2") + kPause + Repeat(6, "2024 \xb0\xb1\xb2")},
      {"ESC before a bare LF", Times(25, "\x1b\n"), "\r\n",
       Times(24, "\x1b\n") + kPause + "\x1b\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Page(c.text, c.keys), c.seen) << c.what;
}

TEST(PagerTest, AnUnendedSequenceEndsAfterAFewBytes) {
  // One line of 2,000 digits after "ESC [": at most a few of them are taken
  // for the sequence, and the rest fill 24 rows and more.
  std::string seen = Page("\x1b[" + std::string(2000, '7') + "\r\n", "\r\n");
  EXPECT_NE(seen.find(kPause), std::string::npos);
  EXPECT_LT(seen.find(kPause), 5u + 24 * 80 + 80);
}

TEST(PagerTest, TakesOneKeyAndLeavesTheTypeAhead) {
  Keys keys("ab\r\n");
  FILE* screen = tmpfile();
  {
    ConsoleInput caller(keys.fd());
    CallerOutput out(fileno(screen));
    Pager pager(&out, &caller);
    pager.Feed(Lines(1, 30));
  }
  EXPECT_EQ(ReadBack(screen), Lines(1, 24) + kPause + Lines(25, 30));
  fclose(screen);
  EXPECT_EQ(keys.Unread(), "b\r\n");
}

TEST(PagerTest, ACallerWhoHasGoneIsNotWaitedFor) {
  // The screen is a pipe nobody reads any more: the prompt cannot go out,
  // so the caller's keys stay where they are.
  signal(SIGPIPE, SIG_IGN);
  int screen[2];
  ASSERT_EQ(pipe(screen), 0);
  close(screen[0]);
  Keys keys("\r\n\r\n");
  {
    ConsoleInput caller(keys.fd());
    CallerOutput out(screen[1]);
    Pager pager(&out, &caller);
    pager.Feed(Lines(1, 80));
    EXPECT_TRUE(out.failed());
  }
  close(screen[1]);
  EXPECT_EQ(keys.Unread(), "\r\n\r\n");
}

}  // namespace
}  // namespace dos
