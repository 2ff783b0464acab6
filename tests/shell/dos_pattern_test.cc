#include "shell/dos_pattern.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(DosPatternTest, MatchesAsDosDoes) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      // Everything, hidden and extensionless names included.
      {"*.*", "GAMES.EXE", true},
      {"*.*", "Y", true},
      {"*.*", ".profile", true},
      {"*.*", "a.b.c", true},
      // Exact names, without regard to case.
      {"GAMES.EXE", "games.exe", true},
      {"GAMES.EXE", "GAMES.EX", false},
      {"GAMES.EXE", "GAMES.EXE.BAK", false},
      {"Y", "Y", true},
      {"Y", "Y.TXT", false},
      {"Y.", "Y", true},
      // A star fills the rest of its field only.
      {"*", "README", true},
      {"*", "README.TXT", false},
      {"*.TXT", "read.me.txt", true},
      {"*.TXT", "README.TX", false},
      {"G*.EXE", "GAMES.EXE", true},
      {"G*.EXE", "XGAMES.EXE", false},
      {"*S.*", "GAMES.ZIP", true},
      {"*.Z*", "GAMES.ZIP", true},
      {"*.Z*", "GAMES", false},
      // A question mark is one character, or none at the end of its field.
      {"GAME?.EXE", "GAMES.EXE", true},
      {"GAME?.EXE", "GAME.EXE", true},
      {"GAME?.EXE", "GAMESS.EXE", false},
      {"G?MES.*", "GAMES.ZIP", true},
      {"G?MES.*", "GMES.ZIP", false},
      {"?.???", "A.B", true},
      {"?.???", "AB.C", false},
      {"*.??", "A.ZIP", false},
      // Letters only fold; other bytes compare as they are.
      {"\x81.TXT", "\x9a.TXT", false},
      {"A_1.$$$", "a_1.$$$", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(DosPatternTest, TellsPatternsThatNameEveryFile) {
  EXPECT_TRUE(MatchesEveryName("*.*"));
  EXPECT_TRUE(MatchesEveryName("**.**"));
  EXPECT_FALSE(MatchesEveryName("*"));
  EXPECT_FALSE(MatchesEveryName("*.EXE"));
  EXPECT_FALSE(MatchesEveryName("A*.*"));
  EXPECT_TRUE(HasWildcards("GAME?.EXE"));
  EXPECT_TRUE(HasWildcards("*.EXE"));
  EXPECT_FALSE(HasWildcards("GAMES.EXE"));
}

TEST(DosPatternTest, ManyStarsStayFast) {
  std::string name(255, 'a');
  EXPECT_FALSE(MatchesDosPattern("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b.*", name));
}

}  // namespace
}  // namespace shell
