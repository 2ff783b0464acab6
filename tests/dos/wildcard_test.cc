#include "dos/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace dos {
namespace {

// Each case as DEL reads the pattern (DOS's own rule for a pattern without
// a dot) and as the archivers read a member filespec; the two differ only
// where a pattern without a dot holds a wildcard.
TEST(WildcardTest, MatchesAsDosDoes) {
  const struct {
    const char* pattern;
    const char* name;
    bool as_dos;
    bool as_member;
  } cases[] = {
      // Everything, hidden and extensionless names included.
      {"*.*", "GAMES.EXE", true, true},
      {"*.*", "Y", true, true},
      {"*.*", ".profile", true, true},
      {"*.*", "a.b.c", true, true},
      // Exact names, without regard to case.
      {"GAMES.EXE", "games.exe", true, true},
      {"GAMES.EXE", "GAMES.EX", false, false},
      {"GAMES.EXE", "GAMES.EXE.BAK", false, false},
      {"Y", "Y", true, true},
      {"README", "readme", true, true},
      // No dot and no wildcard: no extension, either way.
      {"Y", "Y.TXT", false, false},
      {"Y.", "Y", true, true},
      // A star fills the rest of its field only; without a dot, a member
      // filespec's star takes any extension.
      {"*", "README", true, true},
      {"*", "README.TXT", false, true},
      {"TEST*", "TEST.EXE", false, true},
      {"TEST*", "TESTING", true, true},
      {"TEST?", "TEST1.TXT", false, true},
      {"*.TXT", "read.me.txt", true, true},
      {"*.TXT", "test.txt", true, true},
      {"*.TXT", "README.TX", false, false},
      {"*.TXT", "A.TXT.BAK", false, false},  // the extension follows the last dot
      {"TEST.*", "TEST", true, true},
      {"TEST.*", "TEST.DOC", true, true},
      {"TEST.*", "TESTS.DOC", false, false},
      {"G*.EXE", "GAMES.EXE", true, true},
      {"G*.EXE", "XGAMES.EXE", false, false},
      {"*S.*", "GAMES.ZIP", true, true},
      {"*.Z*", "GAMES.ZIP", true, true},
      {"*.Z*", "GAMES", false, false},
      // A question mark is one character, or none at the end of its field.
      {"GAME?.EXE", "GAMES.EXE", true, true},
      {"GAME?.EXE", "GAME.EXE", true, true},
      {"GAME?.EXE", "GAMESS.EXE", false, false},
      {"G?MES.*", "GAMES.ZIP", true, true},
      {"G?MES.*", "GMES.ZIP", false, false},  // but not inside it
      {"?.???", "A.B", true, true},
      {"?.???", "AB.C", false, false},
      {"*.??", "A.ZIP", false, false},
      // Letters only fold; other bytes compare as they are.
      {"\x81.TXT", "\x9a.TXT", false, false},
      {"A_1.$$$", "a_1.$$$", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.as_dos) << c.pattern << " " << c.name;
    EXPECT_EQ(MatchWildcard(c.pattern, c.name, DotlessPattern::kWildcardTakesAnyExtension),
              c.as_member)
        << c.pattern << " " << c.name << " as a member filespec";
  }
}

TEST(WildcardTest, TellsPatternsThatNameEveryFile) {
  EXPECT_TRUE(MatchesEveryName("*.*"));
  EXPECT_TRUE(MatchesEveryName("**.**"));
  EXPECT_FALSE(MatchesEveryName("*"));
  EXPECT_FALSE(MatchesEveryName("*.EXE"));
  EXPECT_FALSE(MatchesEveryName("A*.*"));
  EXPECT_TRUE(HasWildcards("GAME?.EXE"));
  EXPECT_TRUE(HasWildcards("*.EXE"));
  EXPECT_FALSE(HasWildcards("GAMES.EXE"));
}

TEST(WildcardTest, ManyStarsStayFast) {
  std::string name(255, 'a');
  EXPECT_FALSE(MatchWildcard("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b.*", name));
  EXPECT_FALSE(MatchWildcard("A*B*C*D*E*F*G*H*I*J*K", std::string(200, 'A'),
                             DotlessPattern::kWildcardTakesAnyExtension));
}

}  // namespace
}  // namespace dos
