#include "archive/dos_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(DosNamesTest, ShortNamesAreUniqueUpperCase83) {
  struct Case {
    Names host;
    Names short_names;
  };
  const Case cases[] = {
      {{"readme.txt", "GAME.EXE", "noext"}, {"README.TXT", "GAME.EXE", "NOEXT"}},
      {{"LONGFILENAME1.TXT", "LONGFILENAME2.TXT"}, {"LONGFI~1.TXT", "LONGFI~2.TXT"}},
      // A file already holding the numbered name keeps it; the long one
      // moves on to the next number.
      {{"LONGFI~1.TXT", "LONGFILENAME1.TXT"}, {"LONGFI~1.TXT", "LONGFI~2.TXT"}},
      // Names that differ only in case on the host.
      {{"A.TXT", "a.txt"}, {"A.TXT", "A~1.TXT"}},
      // Cut extension, characters DOS refuses, extra dots, leading dots.
      {{"page.html", "a+b.txt", "my file+1.txt", "a.b.c", ".profile", "..."},
       {"PAGE.HTM", "A_B.TXT", "MY_FIL~1.TXT", "AB.C", "PROFILE", "_"}},
      {{"archive.tar.gz"}, {"ARCHIV~1.GZ"}},
      // Code page 437 letters are DOS characters.
      {{"\x8e\x84.TXT"}, {"\x8e\x84.TXT"}},
      // DOS takes these for its devices, whatever the case and extension.
      {{"CON", "nul.txt", "Aux.c", "com1", "LPT1.DOC", "CLOCK$", "prn.", "NUL.TAR.GZ"},
       {"CON~1", "NUL~1.TXT", "AUX~1.C", "COM1~1", "LPT1~1.DOC", "CLOCK$~1", "PRN~1", "NULTAR.GZ"}},
      {{"CON~1", "CON", "CONSOLE.TXT", "COM5"}, {"CON~1", "CON~2", "CONSOLE.TXT", "COM5"}},
      // Different long bases cut to one stem share its numbers; a name
      // held as it stands is passed over.
      {{"ABCDEF~2.TXT", "abcdefgh1.txt", "abcdefxy1.txt", "abcdefgh2.txt"},
       {"ABCDEF~2.TXT", "ABCDEF~1.TXT", "ABCDEF~3.TXT", "ABCDEF~4.TXT"}},
      // A short base numbered beside long ones whose two-digit stem it is.
      {{"ABCDE.TXT", "abcde.txt", "abcdefgh0.txt", "abcdefgh1.txt", "abcdefgh2.txt",
        "abcdefgh3.txt", "abcdefgh4.txt", "abcdefgh5.txt", "abcdefgh6.txt", "abcdefgh7.txt",
        "abcdefgh8.txt", "abcdefgh9.txt"},
       {"ABCDE.TXT", "ABCDE~1.TXT", "ABCDEF~1.TXT", "ABCDEF~2.TXT", "ABCDEF~3.TXT", "ABCDEF~4.TXT",
        "ABCDEF~5.TXT", "ABCDEF~6.TXT", "ABCDEF~7.TXT", "ABCDEF~8.TXT", "ABCDEF~9.TXT",
        "ABCDE~10.TXT"}},
  };
  for (const Case& c : cases) EXPECT_EQ(archive::AssignShortNames(c.host), c.short_names);
}

TEST(DosNamesTest, ManyCollisionsStayUniqueAndShort) {
  Names host;
  for (int i = 0; i < 120; ++i) host.push_back("commonprefix" + std::to_string(i) + ".dat");
  Names got = archive::AssignShortNames(host);
  EXPECT_EQ(got[0], "COMMON~1.DAT");
  EXPECT_EQ(got[9], "COMMO~10.DAT");
  EXPECT_EQ(got[99], "COMM~100.DAT");
  std::set<std::string> seen(got.begin(), got.end());
  EXPECT_EQ(seen.size(), host.size());
  for (const std::string& name : got) EXPECT_TRUE(archive::IsShortName(name)) << name;
}

// Names that are cut to one stem, however many an upload holds, are
// numbered in one pass: trying every number given before for each name
// took seconds for twenty thousand names, holding the drive's work lock.
TEST(DosNamesTest, AHundredThousandNamesOfOneStemAreNumberedInOnePass) {
  const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  Names host;
  for (int i = 0; i < 100000; ++i) {
    // Bases of eight characters or more that differ after the sixth.
    host.push_back(std::string("abcdef") + kLetters[i % 36] + kLetters[i / 36 % 36] + "-" +
                   std::to_string(i) + ".txt");
  }
  Names got = archive::AssignShortNames(host);
  EXPECT_EQ(got[0], "ABCDEF~1.TXT");
  EXPECT_EQ(got[8], "ABCDEF~9.TXT");
  EXPECT_EQ(got[9], "ABCDE~10.TXT");
  EXPECT_EQ(got[99999], "A~100000.TXT");
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), host.size());
}

TEST(DosNamesTest, ShortNameTest) {
  for (const char* yes : {"A", "README.TXT", "12345678.123", "A~1.B", "!#$%&'()"}) {
    EXPECT_TRUE(archive::IsShortName(yes)) << yes;
  }
  for (const char* no :
       {"", "readme.txt", "123456789", "A.1234", "A.", ".A", "A B", "A.B.C", "A+B"}) {
    EXPECT_FALSE(archive::IsShortName(no)) << no;
  }
}

}  // namespace
