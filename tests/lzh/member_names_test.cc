#include "lzh/programs/member_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(MemberNamesTest, RepeatedNamesAndDeviceNamesAreNumbered) {
  struct Case {
    Names dos_forms;
    Names stored;
  };
  const Case cases[] = {
      {{"README.TXT", "README.TXT", "README.TXT"}, {"README.TXT", "README~2.TXT", "README~3.TXT"}},
      // A file already holding the numbered name keeps it.
      {{"A.TXT", "A~2.TXT", "A.TXT"}, {"A.TXT", "A~2.TXT", "A~3.TXT"}},
      // DOS would write these to its devices.
      {{"CON", "NUL.TXT", "AUX.C", "COM1", "LPT1.DOC", "CLOCK$", "NUL.TAR.GZ", "CON"},
       {"CON~1", "NUL~1.TXT", "AUX~1.C", "COM1~1", "LPT1~1.DOC", "CLOCK$~1", "NUL~1.TAR.GZ",
        "CON~2"}},
      {{"CON~1", "CON", "CONSOLE.TXT"}, {"CON~1", "CON~2", "CONSOLE.TXT"}},
  };
  for (const Case& c : cases) {
    Names names = c.dos_forms;
    lzh::MakeNamesUnique(&names);
    EXPECT_EQ(names, c.stored);
  }
}

// Host names that differ only in characters DOS refuses share one DOS
// form, as many as an upload holds: numbering them must not try every
// earlier number again for each (that took minutes, holding the drive's
// work lock).
TEST(MemberNamesTest, AHundredThousandEqualFormsAreNumberedInOnePass) {
  const size_t n = 100000;
  Names names(n, "A_B.TXT");
  lzh::MakeNamesUnique(&names);
  EXPECT_EQ(names[0], "A_B.TXT");
  EXPECT_EQ(names[1], "A_B~2.TXT");
  EXPECT_EQ(names[n - 1], "A_B~" + std::to_string(n) + ".TXT");
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), n);
}

}  // namespace
