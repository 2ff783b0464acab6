#include "services/short_string.h"

#include <gtest/gtest.h>

#include <string>

namespace quarlo_test {
namespace {

TEST(ShortStringTest, CapacityCutsWithoutNotice) {
  ShortString<5> s;
  s.Set("ABCDEFG");
  EXPECT_EQ(s.view(), "ABCDE");
  s.Set("AB");
  s.Append("CDEFG");
  EXPECT_EQ(s.view(), "ABCDE");
  EXPECT_EQ(s.chars[5], '\0');
}

// The name prompt stores the part of the typed name before the full stop
// back into the same string; such text must arrive whole.
TEST(ShortStringTest, TextFromInsideTheStringItself) {
  struct Case {
    const char* name;
    size_t from, count;  // the part of "GAMES.ZI" given back
    bool append;
    std::string expected;
  } cases[] = {
      {"the whole value", 0, 8, false, "GAMES.ZI"},
      {"its start", 0, 5, false, "GAMES"},
      {"a later part", 3, 5, false, "ES.ZI"},
      {"appended to itself", 0, 8, true, "GAMES.ZIGAMES.ZI"},
      {"a later part appended", 6, 2, true, "GAMES.ZIZI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShortString<16> s;
    s.Set("GAMES.ZI");
    std::string_view part = s.view().substr(c.from, c.count);
    if (c.append) {
      s.Append(part);
    } else {
      s.Set(part);
    }
    EXPECT_EQ(s.view(), c.expected);
    EXPECT_EQ(s.chars[s.length], '\0');
  }
}

}  // namespace
}  // namespace quarlo_test
