// The translation of what goes to the caller's line: a clear split between
// two writes still gets its home, and every CP437 byte becomes the UTF-8
// the C library's own table gives.
#include "dos/caller_translation.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

std::string Through(dos::CallerTranslation& t, const std::string& in) {
  std::string out(in.size() * dos::CallerTranslation::kMaxGrowth, '\0');
  size_t n = t.Translate(reinterpret_cast<const uint8_t*>(in.data()), in.size(),
                         reinterpret_cast<uint8_t*>(out.data()));
  out.resize(n);
  return out;
}

TEST(CallerTranslationTest, AClearHomesWhereverTheWritesSplitIt) {
  const std::string screen = "a\x1b[2Jb\x1b[2J\x1b[2Jc\x1b[2K\x1b\x1b[2J";
  const std::string homed = "a\x1b[2J\x1b[Hb\x1b[2J\x1b[H\x1b[2J\x1b[Hc\x1b[2K\x1b\x1b[2J\x1b[H";
  for (size_t cut = 0; cut <= screen.size(); ++cut) {
    SCOPED_TRACE(cut);
    dos::CallerTranslation t(false, true);
    std::string out = Through(t, screen.substr(0, cut));
    out += Through(t, screen.substr(cut));
    EXPECT_EQ(out, homed);
  }
  dos::CallerTranslation off(false, false);
  EXPECT_FALSE(off.active());
  EXPECT_EQ(Through(off, screen), screen);
}

TEST(CallerTranslationTest, EachCp437ByteBecomesItsUtf8) {
  iconv_t cd = iconv_open("UTF-8", "IBM437");
  ASSERT_NE(cd, (iconv_t)-1);
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    char in = static_cast<char>(byte);
    char expected[8] = {};
    char* from = &in;
    size_t from_left = 1;
    char* to = expected;
    size_t to_left = sizeof expected;
    ASSERT_NE(iconv(cd, &from, &from_left, &to, &to_left), (size_t)-1);
    dos::CallerTranslation t(true, false);
    EXPECT_EQ(Through(t, std::string(1, in)), std::string(expected, sizeof expected - to_left));
  }
  iconv_close(cd);
}

}  // namespace
