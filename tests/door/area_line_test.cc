/*
 * Feeds control file text to the area line reader through the fake platform and checks what each
 * line yields: directory, level, description and the out-of-reach flag. ReadAll does the reading
 * for the table, the bad-level test and the junk test, installing the fake platform anew on each
 * call. A line refused by the reader still takes a place in the list, so the tables also show that
 * reading resumes at the right spot after it. The last test needs no file and checks the area path
 * and the level comparison directly.
 */
#include "areas/area_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/fake_platform.h"
#include "services/io_errors.h"

namespace quarlo_test {
namespace {

struct Area {
  std::string directory;
  int level;
  std::string description;
  // Defaults to false so that table rows name it only where a level was too high to hold.
  bool out_of_reach = false;
};

// Reads every line of a control file, as the search and the listing do.
// Lines that are no area show as "<none>".
std::vector<Area> ReadAll(const std::string& bytes) {
  FakePlatform& os = InstallFakePlatform();
  os.files["VEDEZIDA.CTL"] = bytes;
  TextStream ctl;
  Bind(ctl, "VEDEZIDA.CTL");
  OpenRead(ctl);
  std::vector<Area> areas;
  AreaLine line;
  // The cap ends the loop even if a call consumes nothing; a table case would then fail on the
  // list's length.
  while (!AtEnd(ctl) && areas.size() < 1000) {
    if (ReadAreaLine(ctl, line)) {
      // The same AreaLine serves every read, so its text is copied out before the next one.
      areas.push_back({std::string(line.Directory.view()), line.AreaLevel,
                       std::string(line.Description.view()), line.LevelOutOfReach});
    } else {
      areas.push_back({"<none>", 0, ""});
    }
  }
  return areas;
}

bool operator==(const Area& a, const Area& b) {
  return a.directory == b.directory && a.level == b.level && a.description == b.description &&
         a.out_of_reach == b.out_of_reach;
}
// GoogleTest finds this by the argument's type and uses it to print areas when a comparison fails.
void PrintTo(const Area& a, std::ostream* os) {
  *os << "{" << a.directory << "|" << a.level << "|" << a.description << "|" << a.out_of_reach
      << "}";
}

// The directory runs to the first space, and the description keeps the space after the level, so a
// cut one is that space and 127 letters, 128 in all. A space after the directory lets the level
// come from the next line, as with 20 in "C:\A " and "20 text"; without that space the line is no
// area. Levels are held to 16 bits: 32768 becomes 32767 and is flagged, while -40000 becomes
// -32768 without a flag.
TEST(AreaLineTest, LinesOfTheControlFile) {
  std::string long_dir(300, 'd');
  std::string long_text(200, 't');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Area> areas;
  } cases[] = {
      {"the example", "C:\\FILES\\GAMES 10 Games\r\n", {{"C:\\FILES\\GAMES", 10, " Games"}}},
      // No DOS path holds these: the interpreter would take |, < and > for
      // a pipe or redirection in the commands and cleanup lines.
      {"a tab in the directory makes no area",
       "C:\\A\t5 7 x\r\nC:\\B 2\r\n",
       {{"<none>", 0, ""}, {"C:\\B", 2, ""}}},
      {"a bar in the directory makes no area",
       "C:\\A|X 7 x\r\nC:\\B 2\r\n",
       {{"<none>", 0, ""}, {"C:\\B", 2, ""}}},
      {"a less-than in the directory makes no area", "C:\\<A 7\r\n", {{"<none>", 0, ""}}},
      {"a greater-than in the directory makes no area", "C:\\A>NUL 7\r\n", {{"<none>", 0, ""}}},
      {"several spaces, leading zeros", "C:\\A    010  two\r\n", {{"C:\\A", 10, "  two"}}},
      {"signs and hex", "A +5\r\nB -3\r\nC $1F\r\n", {{"A", 5, ""}, {"B", -3, ""}, {"C", 31, ""}}},
      {"empty directory", " 0 Root\r\n", {{"", 0, " Root"}}},
      {"level on the next line",
       "C:\\A \r\n20 text\r\nC:\\B 1\r\n",
       {{"C:\\A", 20, " text"}, {"C:\\B", 1, ""}}},
      {"last line without line end", "C:\\A 3 x", {{"C:\\A", 3, " x"}}},
      {"file ends inside the directory", "C:\\A", {{"C:\\A", 0, ""}}},
      {"directory then space at the end", "C:\\A ", {{"C:\\A", 0, ""}}},
      {"LF line ends", "C:\\A 1 a\nC:\\B 2 b\n", {{"C:\\A", 1, " a"}, {"C:\\B", 2, " b"}}},
      {"empty line is no area",
       "C:\\A 1\r\n\r\nC:\\B 2\r\n",
       {{"C:\\A", 1, ""}, {"<none>", 0, ""}, {"C:\\B", 2, ""}}},
      {"directory alone is no area", "C:\\A\r\nC:\\B 2\r\n", {{"<none>", 0, ""}, {"C:\\B", 2, ""}}},
      {"a blank last line is no area", "C:\\A 1\r\n ", {{"C:\\A", 1, ""}, {"<none>", 0, ""}}},
      {"blanks in the middle are no area",
       "C:\\A 1\r\n  \t \r\nC:\\B 2\r\n",
       {{"C:\\A", 1, ""}, {"<none>", 0, ""}, {"C:\\B", 2, ""}}},
      {"a tab then blanks is no area", "\t \nC:\\B 2\n", {{"<none>", 0, ""}, {"C:\\B", 2, ""}}},
      {"a tab directory with a level is none", "\t 3 x\r\n", {{"<none>", 0, ""}}},
      {"Ctrl-Z ends the file",
       "C:\\A 1\r\n\x1A"
       "C:\\B 2\r\n",
       {{"C:\\A", 1, ""}}},
      {"begins with Ctrl-Z",
       "\x1A"
       "C:\\A 1\r\n",
       {}},
      {"empty file", "", {}},
      {"directory cut at 255", long_dir + " 1\r\n", {{std::string(255, 'd'), 1, ""}}},
      {"description cut at 128",
       "A 1 " + long_text + "\r\nB 2\r\n",
       {{"A", 1, " " + std::string(127, 't')}, {"B", 2, ""}}},
      {"16-bit range",
       "A 32767\r\nB 32768\r\nC 70000\r\nD -32768\r\nE -40000\r\n",
       {{"A", 32767, ""},
        {"B", 32767, "", true},
        {"C", 32767, "", true},
        {"D", -32768, ""},
        {"E", -32768, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadAll(c.bytes), c.areas);
    // Reaching the end of the file, even inside a directory name, must leave no I/O error pending.
    EXPECT_EQ(PendingError, 0);
  }
}

TEST(AreaLineTest, ALevelThatIsNoNumberStopsWith106) {
  // The level is looked for right after the directory's space: "Games" stands there in the first
  // text, and "word" on the following line in the second.
  for (std::string bytes : {"C:\\A Games 10\r\n", "C:\\A \r\nword\r\n"}) {
    SCOPED_TRACE(bytes);
    FakePlatform& os = InstallFakePlatform();
    try {
      ReadAll(bytes);
      FAIL() << "no stop";
    } catch (const FakeExit& e) {
      EXPECT_EQ(e.code, 106);
    }
    (void)os;
  }
}

TEST(AreaLineTest, JunkNeverStalls) {
  std::string junk;
  // 7919 is odd, so each run of 256 steps gives every byte value once, in scattered order.
  for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>((i * 7919) % 256));
  for (std::string bytes : {junk, std::string(100000, 'x'), std::string(1000, '\0'),
                            std::string(500, ' ') + "\r\n", std::string(50, '\r')}) {
    // Returning normally passes as well as stopping does.
    try {
      ReadAll(bytes);
    } catch (const FakeExit& e) {
      EXPECT_EQ(e.code, 106);  // the only way such a file may stop the door
    }
  }
}

// A backslash is added only when the directory does not end in one, so a doubled one stays doubled
// and an empty directory becomes a lone backslash.
TEST(AreaLineTest, DirectoryPathAndAccess) {
  struct Case {
    std::string directory, path;
  } cases[] = {{"C:\\FILES\\GAMES", "C:\\FILES\\GAMES\\"},
               {"C:\\FILES\\GAMES\\", "C:\\FILES\\GAMES\\"},
               {"C:\\FILES\\\\", "C:\\FILES\\\\"},
               {"", "\\"}};
  for (const Case& c : cases) {
    AreaLine line;
    line.Directory.Set(c.directory);
    ShortString<255> path;
    AreaDirectoryPath(line, path);
    EXPECT_EQ(path.view(), c.path);
  }
  AreaLine line;
  line.AreaLevel = 10;
  EXPECT_TRUE(AreaOpenTo(line, 10));
  EXPECT_FALSE(AreaOpenTo(line, 9));
  line.AreaLevel = -5;
  EXPECT_TRUE(AreaOpenTo(line, -5));
  EXPECT_FALSE(AreaOpenTo(line, -6));
  line.AreaLevel = 32767;
  // A level of 70000 is held as 32767, which a plain comparison would open to a caller of 32767;
  // the flag keeps the area shut.
  line.LevelOutOfReach = true;
  EXPECT_FALSE(AreaOpenTo(line, 32767));
}

}  // namespace
}  // namespace quarlo_test
