/*
 * Checks how a command tail turns into something that can be run, in three tables: taking the line
 * after the switch, cutting a line into stages, and looking a command word up among the builtins.
 * The cutting test flattens the parsed stages with Describe, so that one string comparison covers
 * words, text and redirection together. The loops use EXPECT and print the row's input, so a
 * failing row is named and the rows after it still run.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "shell/builtins.h"

namespace shell {
namespace {

// One line per stage: the words joined by commas, the text in quotes, the
// redirection; stages joined by " | ".
std::string Describe(const std::vector<Stage>& stages) {
  // A stage adds at least a blank and two quotes, even with no words, so a non-empty text means
  // that another stage came before and a separator is due.
  std::string text;
  for (const Stage& stage : stages) {
    if (!text.empty()) text += " | ";
    // The commas show where the words were cut: `ECHO a;touch x` comes out as ECHO,a;touch,x,
    // which is three words.
    for (size_t i = 0; i < stage.words.size(); ++i) text += (i ? "," : "") + stage.words[i];
    text += " '" + stage.text + "'";
    // The null device is written as a fixed NUL, whatever its spelling in the line, so `nul` and
    // `NUL:` give the same text. A file called NULL takes the branch below and keeps its own name.
    if (stage.output.kind == RedirectKind::kNull) text += stage.output.append ? " >>NUL" : " >NUL";
    if (stage.output.kind == RedirectKind::kFile) {
      // The parentheses matter: + binds tighter than ?:, so without them an appending redirection
      // would lose its target.
      text += (stage.output.append ? " >>" : " >") + stage.output.target;
    }
  }
  return text;
}

struct TailCase {
  const char* tail;
  bool has_line;
  // Compared only when has_line is true; in the other rows it is filler.
  const char* line;
};

// Blanks around the switch go, but those inside the line stay. The first switch ends the search,
// so the later /C in the PAK row belongs to the line. A bare /C gives an empty line, which is a
// different result from having no switch.
TEST(CommandLineTest, TakesTheLineAfterTheSwitch) {
  const TailCase cases[] = {
      {" /C ECHO Y >Y", true, "ECHO Y >Y"},
      {"/C PKZIP -V C:\\FILES\\GAMES", true, "PKZIP -V C:\\FILES\\GAMES"},
      {"/c type x", true, "type x"},
      {"  \t/C   ECHO  a", true, "ECHO  a"},
      {"/CECHO a", true, "ECHO a"},
      {" /C PAK A /WA /C C:\\FILES\\GAMES.ARC", true, "PAK A /WA /C C:\\FILES\\GAMES.ARC"},
      {" /C", true, ""},
      {"ECHO a", false, ""},
      {"", false, ""},
      {" /D ECHO a", false, ""},
      {"/", false, ""},
  };
  for (const TailCase& c : cases) {
    std::string_view line;
    EXPECT_EQ(CommandLineOfTail(c.tail, &line), c.has_line) << c.tail;
    if (c.has_line) {
      EXPECT_EQ(line, c.line) << c.tail;
    }
  }
}

struct LineCase {
  const char* line;
  ParseStatus status;
  const char* stages;
};

// A redirection is cut out of the text together with its target, while the blanks on both sides
// stay: `ECHO a >x b` leaves 'a  b' with two blanks. Of two redirections in one stage the last one
// counts.
TEST(CommandLineTest, CutsLinesIntoStagesWordsAndRedirections) {
  const LineCase cases[] = {
      // The door's own lines.
      {"ECHO Y >Y", ParseStatus::kOk, "ECHO,Y 'Y' >Y"},
      {"ECHO Y|DEL *.* >NUL", ParseStatus::kOk, "ECHO,Y 'Y' | DEL,*.* '*.*' >NUL"},
      {"COPY GAMES.EXE C:\\FILES\\GAMES.EXE >NUL", ParseStatus::kOk,
       "COPY,GAMES.EXE,C:\\FILES\\GAMES.EXE 'GAMES.EXE C:\\FILES\\GAMES.EXE' >NUL"},
      {"ZIP2EXE C:\\FILES\\GAMES > NUL:", ParseStatus::kOk,
       "ZIP2EXE,C:\\FILES\\GAMES 'C:\\FILES\\GAMES' >NUL"},
      {"TYPE C:\\FILES\\FILES.BBS | MORE", ParseStatus::kOk,
       "TYPE,C:\\FILES\\FILES.BBS 'C:\\FILES\\FILES.BBS' | MORE ''"},
      {"PKUNZIP -cm C:\\FILES\\GAMES ", ParseStatus::kOk,
       "PKUNZIP,-cm,C:\\FILES\\GAMES '-cm C:\\FILES\\GAMES'"},
      // Redirection with and without blanks, anywhere in the stage.
      {"ECHO Y>Y", ParseStatus::kOk, "ECHO,Y 'Y' >Y"},
      {"ECHO Y > Y", ParseStatus::kOk, "ECHO,Y 'Y' >Y"},
      {"ECHO Y >\tY", ParseStatus::kOk, "ECHO,Y 'Y' >Y"},
      {">Y ECHO Y", ParseStatus::kOk, "ECHO,Y 'Y' >Y"},
      {"ECHO a >x b", ParseStatus::kOk, "ECHO,a,b 'a  b' >x"},
      {"ECHO a>x>y", ParseStatus::kOk, "ECHO,a 'a' >y"},
      {"ECHO a >>LOG", ParseStatus::kOk, "ECHO,a 'a' >>LOG"},
      {"ECHO a >C:\\OUT\\A.TXT", ParseStatus::kOk, "ECHO,a 'a' >C:\\OUT\\A.TXT"},
      // The null device in any case, with or without its colon.
      {"ECHO a >nul", ParseStatus::kOk, "ECHO,a 'a' >NUL"},
      {"ECHO a >Nul:", ParseStatus::kOk, "ECHO,a 'a' >NUL"},
      {"ECHO a >NULL", ParseStatus::kOk, "ECHO,a 'a' >NULL"},
      // Pipes between any commands, with or without blanks.
      {"a|b|c", ParseStatus::kOk, "a '' | b '' | c ''"},
      {"TYPE F >X | MORE", ParseStatus::kOk, "TYPE,F 'F' >X | MORE ''"},
      // Words split on blanks and tabs; the text keeps its inner blanks.
      {"ECHO  two  blanks ", ParseStatus::kOk, "ECHO,two,blanks 'two  blanks'"},
      {"echo\ttab", ParseStatus::kOk, "echo,tab 'tab'"},
      // No other character is special.
      {"ECHO a;touch x", ParseStatus::kOk, "ECHO,a;touch,x 'a;touch x'"},
      {"ECHO $(rm x) `y` \"a b\" 'c' %PATH% & \\", ParseStatus::kOk,
       "ECHO,$(rm,x),`y`,\"a,b\",'c',%PATH%,&,\\ '$(rm x) `y` \"a b\" 'c' %PATH% & \\'"},
      {"ECHO a\nb", ParseStatus::kOk, "ECHO,a\nb 'a\nb'"},
      {"ECHO a\\>x", ParseStatus::kOk, "ECHO,a\\ 'a\\' >x"},
      // Nothing to run.
      {"", ParseStatus::kEmpty, ""},
      {"  \t ", ParseStatus::kEmpty, ""},
      // Lines that cannot be run.
      {"ECHO a >", ParseStatus::kSyntaxError, ""},
      {"ECHO a >  ", ParseStatus::kSyntaxError, ""},
      {"ECHO a >>>x", ParseStatus::kSyntaxError, ""},
      {">x", ParseStatus::kSyntaxError, ""},
      {"| MORE", ParseStatus::kSyntaxError, ""},
      {"ECHO a |", ParseStatus::kSyntaxError, ""},
      {"ECHO a || MORE", ParseStatus::kSyntaxError, ""},
      {"|", ParseStatus::kSyntaxError, ""},
      {"MORE <FILES.BBS", ParseStatus::kSyntaxError, ""},
  };
  for (const LineCase& c : cases) {
    // A new vector for each row keeps one line's stages out of the next row's result.
    std::vector<Stage> stages;
    EXPECT_EQ(ParseLine(c.line, &stages), c.status) << c.line;
    // Compared whatever the status. A rejected line expects "", so the good first stage of `ECHO a
    // |` must not be left in the vector.
    EXPECT_EQ(Describe(stages), c.stages) << c.line;
  }
}

// Rows compare handlers, not names, which lets DEL and ERASE share one. TYPEX and ECHO. show that
// a word must match in full, not just begin with a builtin's name.
TEST(CommandLineTest, FindsBuiltinsWithoutRegardToCase) {
  const struct {
    const char* word;
    BuiltinHandler handler;
  } cases[] = {
      {"TYPE", RunType},  {"type", RunType},  {"More", RunMore}, {"eCHO", RunEcho},
      {"COPY", RunCopy},  {"del", RunDel},    {"ERASE", RunDel}, {"TYPEX", nullptr},
      {"PKZIP", nullptr}, {"ECHO.", nullptr}, {"", nullptr},
  };
  for (const auto& c : cases) {
    const Builtin* builtin = FindBuiltin(c.word);
    // A miss becomes a null handler, so hits and misses fit one comparison and a null builtin is
    // not dereferenced.
    EXPECT_EQ(builtin == nullptr ? nullptr : builtin->run, c.handler) << c.word;
  }
}

}  // namespace
}  // namespace shell
