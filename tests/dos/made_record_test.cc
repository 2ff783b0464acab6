// The record file beside KILLARCS.BAT: its first line, and the count of
// list lines it holds, which must be the lines the nightly event reads.
#include "dos/made_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MadeRecordTest, CountsTheLinesAsTheNightlyEventReadsThem) {
  struct Case {
    std::string list;
    int lines;
  } cases[] = {
      {"", 0},
      {"DEL A\r\n", 1},
      {"DEL A\r\nDEL B", 2},    // the last line without its end
      {"DEL A\r\rDEL B\n", 3},  // a CR alone ends a line, an empty one too
      {"\n\r", 2},              // LF then CR: two empty lines, not one CR LF
      {"DEL A\r\n\x1A"
       "DEL B\r\n",
       1},  // nothing after the end-of-file mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    // Fed in pieces, as the door reads the list, a CR LF split between two.
    for (size_t split = 0; split <= c.list.size(); ++split) {
      dos::ListLineCounter counter;
      const auto* bytes = reinterpret_cast<const uint8_t*>(c.list.data());
      counter.Feed(bytes, static_cast<int>(split));
      counter.Feed(bytes + split, static_cast<int>(c.list.size() - split));
      EXPECT_EQ(counter.Count(), c.lines) << split;
    }
  }
}

TEST(MadeRecordTest, TheFirstLineIsNoRecordAndReadsBack) {
  char line[32];
  const int length = dos::FormatOlderLines(1234, line, sizeof line);
  const std::string text(line, static_cast<size_t>(length));
  EXPECT_EQ(text, "OLDER LINES 1234");
  int count = 0;
  ASSERT_TRUE(dos::ParseOlderLines(text, &count));
  EXPECT_EQ(count, 1234);
  int64_t size = 0, modified = 0;
  std::string_view name;
  EXPECT_FALSE(dos::ParseMadeRecord(text, &size, &modified, &name));
  for (const char* bad : {"OLDER LINES ", "OLDER LINES 12x", "12 34 C:\\A.ARC", "OLDER LINES -1"}) {
    EXPECT_FALSE(dos::ParseOlderLines(bad, &count)) << bad;
  }
}

TEST(MadeRecordTest, APendingNoteReadsBackAndIsNoRecord) {
  struct Case {
    bool existed;
    const char* text;
  } cases[] = {{false, "PENDING NEW C:\\FILES\\GAMES.ARC"},
               {true, "PENDING 12 345 C:\\FILES\\GAMES.ARC"}};
  for (const Case& c : cases) {
    char line[64];
    const int length =
        dos::FormatPendingRecord(c.existed, 12, 345, "C:\\FILES\\GAMES.ARC", line, sizeof line);
    const std::string text(line, static_cast<size_t>(length));
    EXPECT_EQ(text, c.text);
    bool existed = !c.existed;
    int64_t size = 0, modified = 0;
    std::string_view name;
    ASSERT_TRUE(dos::ParsePendingRecord(text, &existed, &size, &modified, &name)) << text;
    EXPECT_EQ(existed, c.existed);
    EXPECT_EQ(name, "C:\\FILES\\GAMES.ARC");
    if (c.existed) {
      EXPECT_EQ(size * 1000 + modified, 12345);
    }
    EXPECT_FALSE(dos::ParseMadeRecord(text, &size, &modified, &name)) << text;
  }
}

}  // namespace
