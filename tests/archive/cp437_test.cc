#include "archive/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437Test, Utf8Conversion) {
  struct Case {
    const char* utf8;
    const char* cp437;
  } cases[] = {
      {"PLAIN.TXT", "PLAIN.TXT"},
      {"caf\xc3\xa9", "caf\x82"},                // é
      {"\xc3\x87\xc3\xbc", "\x80\x81"},          // Ç ü
      {"\xe2\x96\x91\xe2\x94\x80", "\xb0\xc4"},  // ░ ─
      {"\xc2\xa0", "\xff"},                      // no-break space
      {"\xe2\x82\xac", "?"},                     // € is not in CP437
      {"\xf0\x9f\x98\x80!", "?!"},               // nor is an emoji
      {"\xc3", "?"},                             // cut short
      {"\xc3(", "?("},                           // a lead byte without its follower
      {"\xc0\x80", "??"},                        // overlong forms are no characters
      {"\xed\xa0\x80", "?"},                     // nor are surrogates
      {"\xff", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(archive::Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
}

}  // namespace
