/*
 * Checks which typed archive names are accepted and what body is kept of them. The text is cut at
 * the first full stop and only the part before it is judged, so "..\X" passes with an empty body
 * while "A\B" is refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "areas/archive_name_prompt.h"

namespace quarlo_test {
namespace {

TEST(ArchiveNameTest, EntryRules) {
  struct Case {
    std::string entry;  // the first 8 characters typed
    bool accepted;
    std::string body;
  } cases[] = {
      {"GAMES", true, "GAMES"},
      {"games.zi", true, "games"},
      {"GAMES.ZI", true, "GAMES"},
      {"ABCDEFGH", true, "ABCDEFGH"},
      {"a-b_C9", true, "a-b_C9"},
      {".ZIP", true, ""},
      {"A.B.C", true, "A"},
      {"A.$%", true, "A"},  // everything from the full stop is dropped
      {"", false, ""},
      {"GA MES", false, ""},
      {"..\\X", true, ""},
      {"A\\B", false, ""},
      {"A/B", false, ""},
      {"C:X", false, ""},
      {"*", false, ""},
      {"A?", false, ""},
      {"A|B", false, ""},
      {"A>B", false, ""},
      {"\x81"
       "BC",
       false, ""},
      {" GAMES", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // A refused entry is checked by its return value alone; what then becomes of body is left
    // open.
    std::string_view body = "unchanged";
    EXPECT_EQ(AcceptArchiveEntry(c.entry, &body), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(body, c.body);
    }
  }
}

}  // namespace
}  // namespace quarlo_test
