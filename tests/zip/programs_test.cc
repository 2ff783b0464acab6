// PKZIP and PKUNZIP end to end: the built programs run on a scratch board
// (a temporary drive C), on archives made by Info-ZIP zip and 7-Zip at test
// time and on hostile archives crafted here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/crlf_lines.h"
#include "support/fixtures.h"
#include "support/scratch_board.h"
#include "test_packers.h"
#include "zip/zip_format.h"
#include "zip_builder.h"

namespace {

using quarlo_test::RunOptions;
using quarlo_test::RunResult;
using quarlo_test::ScratchBoard;
using quarlo_test::SplitLines;
using zip_test::TestMember;

// The programs come from libexec in the build directory, so a copy installed elsewhere on the
// machine is not what gets tested.
std::string Program(const char* name) { return quarlo_test::BuildDir() + "/libexec/" + name; }

bool HaveTool(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// Gathers the settings the runs share. The limit of 120 seconds keeps a hung program from hanging
// the tests; a test that wants less overrides the field afterwards.
RunOptions Options(std::vector<std::string> args, const std::string& cwd,
                   const std::string& input) {
  RunOptions options;
  options.args = std::move(args);
  options.cwd = cwd;
  options.input = input;
  options.timeout_seconds = 120;
  return options;
}

RunResult RunProgram(const ScratchBoard& board, const char* program, std::vector<std::string> args,
                     const std::string& cwd = "", const std::string& input = "") {
  // An empty cwd makes no directory and is passed on as it is. Any other is made first, so a test
  // may name a work directory that does not exist yet.
  if (!cwd.empty()) board.MakeDir(cwd);
  return board.Run(Program(program), Options(std::move(args), cwd, input));
}

// Runs an independent tool on the board; fails the test when it fails.
void Tool(const ScratchBoard& board, const std::string& path, std::vector<std::string> args,
          const std::string& cwd = "", const std::string& input = "") {
  RunResult r = board.Run(path, Options(std::move(args), cwd, input));
  // ASSERT returns from the function it stands in, which therefore has to be void. It leaves Tool
  // only: the calling test goes on with the failure recorded.
  ASSERT_EQ(r.exit_code, 0) << path << ": " << r.out << r.err;
}

// Splits at runs of white space, so the padding that lines up a listing's columns leaves no empty
// words.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The test for i == 0 comes first, so that text[i - 1] is not read before the start.
    // "a\nb\r\n" becomes "a\r\nb\r\n": an LF that has its CR is left alone, and a second pass
    // changes nothing.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// The lines differ by their number, so a lost or repeated line shows in a comparison, yet they
// still compress well. They end in a bare LF; 30 lines make 951 bytes.
std::string SomeText(int lines) {
  std::string s;
  for (int i = 1; i <= lines; ++i) s += "Line " + std::to_string(i) + " of the sysop's bulletin\n";
  return s;
}

// The three lines stand without their line ends, as SplitLines returns them. The two rules are
// also what OurMembers looks for, so a change in the listing's layout has to be made here too.
const char kHead[] = "  Length  Method        Size  Ratio    Date     Time   CRC-32   Name";
const char kRule[] = "--------  --------  --------  -----  --------  -----  --------  ----";
const char kTotalRule[] = "--------            --------  -----                             -------";

// The member lines of our listing, keyed by name: length, method, size,
// ratio, date, time, CRC.
std::map<std::string, std::vector<std::string>> OurMembers(const std::string& listing) {
  std::map<std::string, std::vector<std::string>> members;
  std::vector<std::string> lines = SplitLines(listing);
  bool in_members = false;
  for (const std::string& line : lines) {
    // Lines before this rule are the heading. The flag is set after the rule itself has been
    // passed, so the rule's own eight words are not taken for a member.
    if (line == kRule) {
      in_members = true;
      continue;
    }
    // Leaves before the totals, whose figures would otherwise be tried as a member line.
    if (line == kTotalRule) break;
    if (!in_members) continue;
    std::vector<std::string> w = Words(line);
    // The name is word 7, so this check also guards the indexes below. A name with a blank in it
    // would be cut at the blank; the archives listed here have none.
    if (w.size() < 8) continue;
    members[w[7]] = {w[0], w[1], w[2], w[3], w[4], w[5], w[6]};
  }
  return members;
}

// The same fields as `unzip -v` gives them, in our notation.
std::map<std::string, std::vector<std::string>> UnzipMembers(const ScratchBoard& board,
                                                             const std::string& zip) {
  RunOptions options;
  options.args = {"-v", zip};
  RunResult r = board.Run("/usr/bin/unzip", options);
  std::map<std::string, std::vector<std::string>> members;
  // unzip ends its lines in LF alone, so the separator is given.
  for (const std::string& line : SplitLines(r.out, "\n")) {
    std::vector<std::string> w = Words(line);
    // Eight words starting with a number mark a member. The heading and its rule have eight words
    // but no number in front; the totals have the number but only five words.
    if (w.size() != 8 || w[0].find_first_not_of("0123456789") != std::string::npos) continue;
    // unzip writes deflate with its level, such as Defl:N, where our listing has the one word
    // Deflated. Other method names are compared as unzip gives them.
    std::string method = w[1].rfind("Defl", 0) == 0 ? "Deflated" : w[1];
    const std::string& date = w[4];  // YYYY-MM-DD
    // Takes month, day and the last two digits of the year: 2024-03-05 becomes 03-05-24.
    std::string ours = date.substr(5, 2) + "-" + date.substr(8, 2) + "-" + date.substr(2, 2);
    members[w[7]] = {w[0], method, w[2], w[3], ours, w[5], w[6]};
  }
  return members;
}

void ExpectSameMembers(const std::map<std::string, std::vector<std::string>>& ours,
                       const std::map<std::string, std::vector<std::string>>& theirs) {
  // With equal counts, finding each of their names among ours below also shows that we list no
  // extra member.
  ASSERT_EQ(ours.size(), theirs.size());
  for (const auto& [name, fields] : theirs) {
    auto it = ours.find(name);
    // Must end the comparison, since the line below follows the iterator.
    ASSERT_NE(it, ours.end()) << name;
    const std::vector<std::string>& mine = it->second;
    // Index 3, the ratio, is missing from this list because it gets its own comparison with a
    // tolerance.
    for (int i : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(mine[i], fields[i]) << name << " field " << i;
    // unzip rounds its ratio its own way; allow it a point.
    int our_ratio = std::stoi(mine[3]), their_ratio = std::stoi(fields[3]);
    EXPECT_LE(std::abs(our_ratio - their_ratio), 1) << name;
  }
}

// Gtest builds a new fixture for each test, so each starts with its own board_ and files written
// by one test are not seen by the next.
class ProgramsTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so missing programs give this one
    // message and not a string of odd mismatches.
    ASSERT_TRUE(HaveTool(Program("pkzip")) && HaveTool(Program("pkunzip")))
        << "pkzip/pkunzip not built";
  }

  // FILES/GAMES.ZIP made by Info-ZIP zip from three files of a fixed date.
  void MakeGamesZip(const std::vector<std::string>& extra_args = {}) {
    QUARLO_NEED_FIXTURE(HaveTool("/usr/bin/zip"), "Info-ZIP zip (/usr/bin/zip)");
    // The three files are chosen for their methods: the text and the long run of one byte deflate
    // well, while a single byte gains nothing and is stored. The listing test looks for both
    // words.
    board_.Write("SRC/README.TXT", SomeText(30));
    board_.Write("SRC/GAME.EXE", std::string(5000, '\x90') + "MZ code");
    board_.Write("SRC/TINY.DAT", "z");
    // The dates are fixed before zip reads the files. DOS time counts in steps of two seconds, so
    // the even 30 is kept exactly.
    Tool(board_, "/usr/bin/touch",
         {"-d", "2024-03-05 10:20:30", "SRC/README.TXT", "SRC/GAME.EXE", "SRC/TINY.DAT"});
    board_.MakeDir("FILES");
    // -j stores bare names without SRC, and -X leaves out extra file attributes. The caller's
    // options go in before the archive's name, because zip takes its first plain argument as the
    // archive.
    std::vector<std::string> args = {"-q", "-X", "-j"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    args.insert(args.end(), {"FILES/GAMES.ZIP", "SRC/README.TXT", "SRC/GAME.EXE", "SRC/TINY.DAT"});
    Tool(board_, "/usr/bin/zip", args);
  }

  ScratchBoard board_;
};

TEST_F(ProgramsTest, ListingOfAnInfoZipArchive) {
  MakeGamesZip();
  RunResult r = RunProgram(board_, "pkzip", {"-V", "C:\\FILES\\GAMES"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  std::vector<std::string> lines = SplitLines(r.out);
  // Guards the indexes up to 8 used below: four heading lines, three members, the rule and the
  // totals.
  ASSERT_GE(lines.size(), 9u) << r.out;
  EXPECT_EQ(lines[0], "Searching ZIP: C:\\FILES\\GAMES.ZIP");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], kHead);
  EXPECT_EQ(lines[3], kRule);
  EXPECT_EQ(lines[7], kTotalRule);
  // The five words are total length, total packed size, ratio, the count and "files", so the count
  // is word 3.
  std::vector<std::string> totals = Words(lines[8]);
  ASSERT_EQ(totals.size(), 5u);
  EXPECT_EQ(totals[3], "3");
  EXPECT_EQ(totals[4], "files");
  EXPECT_EQ(lines.size(), 9u) << "nothing after the totals without a comment";
  // WithCrLf would add a CR before any bare LF, so equality means there was none to mend.
  EXPECT_TRUE(r.out == WithCrLf(r.out)) << "every line ends in CR LF";
  // unzip is an independent reader of the same archive, so the expected sizes, dates and CRCs need
  // not be written down here.
  ExpectSameMembers(OurMembers(r.out), UnzipMembers(board_, "FILES/GAMES.ZIP"));
  EXPECT_NE(r.out.find("Deflated"), std::string::npos);
  EXPECT_NE(r.out.find("Stored"), std::string::npos);
}

TEST_F(ProgramsTest, ListingShowsTheComment) {
  MakeGamesZip();
  // With -z zip takes the comment from standard input, which is the last argument here. Its bare
  // LFs must come out of the listing as CR LF.
  Tool(board_, "/usr/bin/zip", {"-q", "-z", "FILES/GAMES.ZIP"}, "",
       "Welcome to the Quarlo board\nCall again!\n");
  // Also covers the small option letter, a path relative to the board's current directory and a
  // name in small letters without extension.
  RunResult r = RunProgram(board_, "pkzip", {"-v", "FILES\\games"});
  EXPECT_EQ(r.exit_code, 0);
  size_t totals = r.out.find("3 files\r\n");
  ASSERT_NE(totals, std::string::npos) << r.out;
  // Comparing all that follows the count checks the blank line before the comment and that nothing
  // comes after it.
  EXPECT_EQ(r.out.substr(totals), "3 files\r\n\r\nWelcome to the Quarlo board\r\nCall again!\r\n");
}

// Info-ZIP's deflate packs this in 432 bytes; zlib takes in the last of
// them while its output is full and still holds the end of the member.
TEST_F(ProgramsTest, HighRatioDeflateOfInfoZip) {
  QUARLO_NEED_FIXTURE(HaveTool("/usr/bin/zip"), "Info-ZIP zip (/usr/bin/zip)");
  // The length and the -9 below belong together: another length or level gives another compressed
  // stream and may no longer reach the case described above.
  board_.Write("SRC/LETTERS.TXT", std::string(262304, 'a'));
  Tool(board_, "/usr/bin/zip", {"-q", "-9", "-j", "LETTERS.ZIP", "SRC/LETTERS.TXT"});
  RunResult r = RunProgram(board_, "pkunzip", {"-t", "LETTERS"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out, "    Testing: LETTERS.TXT  OK\r\n");
}

// An LZMA member sizes liblzma's dictionary by what it declares. Under an
// address-space limit of 256 MB, one that declares a 4 GB dictionary and
// a 4 GB length still decodes (to the length it really has), and so does
// one that declares the dictionary only.
TEST_F(ProgramsTest, LzmaMembersCannotTakeTheMemoryTheyDeclare) {
  QUARLO_SKIP_IF_SANITIZED(
      "AddressSanitizer reserves terabytes of shadow memory, so no program "
      "starts under ulimit -v");
  std::string content(1 << 20, 'a');
  std::string packed = zip_test::ZipLzma(content, 1);
  // LZMA data in a ZIP starts with two bytes of version and two of properties size. The properties
  // are one byte of coding parameters and four of dictionary size, so the size starts at 4 + 1 =
  // 5.
  packed.replace(5, 4, "\xff\xff\xff\xff");  // the dictionary size in the properties
  TestMember honest =
      TestMember::Packed("HONEST.DAT", zip::kLzma, zip::kFlagLzmaEndMarker, packed, content);
  TestMember boastful = honest;
  boastful.name = "BOASTFUL.DAT";
  // One less than 0xffffffff, which in a ZIP header means that the real size stands in a ZIP64
  // field. The data and its CRC stay those of the honest member, so only the length is wrong.
  boastful.uncompressed_size = 0xfffffffe;
  board_.Write("BIG.ZIP", zip_test::BuildZip({honest, boastful}));
  // ulimit counts in KB: 262144 KB is 256 MB. The word after the script becomes $0, and exec puts
  // the program in the shell's place, so the exit code and output are its own.
  RunOptions options =
      Options({"-c", "ulimit -v 262144 && exec \"$0\" -t BIG", Program("pkunzip")}, "", "");
  RunResult r = board_.Run("/bin/sh", options);
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_EQ(r.out,
            "    Testing: HONEST.DAT  OK\r\n"
            "    Testing: BOASTFUL.DAT  -- length differs from the directory\r\n");
}

TEST_F(ProgramsTest, Zip64Archive) {
  // -fz makes zip write ZIP64 fields although these small files do not need them, which tests that
  // form without gigabytes of data.
  MakeGamesZip({"-fz"});
  RunResult r = RunProgram(board_, "pkzip", {"-V", "C:\\FILES\\GAMES.ZIP"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  ExpectSameMembers(OurMembers(r.out), UnzipMembers(board_, "FILES/GAMES.ZIP"));
  RunResult typed = RunProgram(board_, "pkunzip", {"-c", "C:\\FILES\\GAMES", "README.TXT"});
  EXPECT_EQ(typed.exit_code, 0);
  // The source lines end in a bare LF, so the typed text is compared in its CR LF form.
  EXPECT_EQ(typed.out, WithCrLf(SomeText(30)));
}

TEST_F(ProgramsTest, SeventyThousandMembers) {
  QUARLO_NEED_FIXTURE(HaveTool("/usr/bin/zip"), "Info-ZIP zip (/usr/bin/zip)");
  // The plain end record counts members in 16 bits, up to 65,535. With 70,000 the true count has
  // to come from the ZIP64 end record.
  for (int i = 0; i < 70000; ++i) board_.Write("MANY/F" + std::to_string(i), "x");
  // -0 skips compression, which would be of no use on one byte, and -r also records the directory
  // MANY itself, hence one member more than there are files.
  Tool(board_, "/usr/bin/zip", {"-q", "-0", "-r", "MANY.ZIP", "MANY"});
  RunResult r = RunProgram(board_, "pkzip", {"-V", "MANY"});
  EXPECT_EQ(r.exit_code, 0);
  std::vector<std::string> lines = SplitLines(r.out);
  // Heading (4 lines), a directory entry and 70,000 files, rule, totals.
  ASSERT_EQ(lines.size(), 4u + 70001u + 2u);
  EXPECT_NE(lines.back().find("70001 files"), std::string::npos) << lines.back();
  // A filespec without a directory is matched against the last part of the name, so F69999 finds
  // MANY/F69999. It also shows that a member near the directory's end is reachable.
  RunResult typed = RunProgram(board_, "pkunzip", {"-c", "MANY", "F69999"});
  EXPECT_EQ(typed.exit_code, 0);
  EXPECT_EQ(typed.out, "x");
}

TEST_F(ProgramsTest, SevenZipMethods) {
  QUARLO_NEED_FIXTURE(HaveTool("/usr/bin/7z"), "7z of p7zip-full (/usr/bin/7z)");
  std::string text = SomeText(400);
  board_.Write("SRC/BULLETIN.TXT", text);
  struct Case {
    const char* method;
    const char* shown;
  } cases[] = {{"BZip2", "BZip2"}, {"LZMA", "LZMA"}, {"Deflate64", "Deflat64"}};
  for (const Case& c : cases) {
    std::string zip = std::string(c.method) + ".ZIP";
    Tool(board_, "/usr/bin/7z",
         {"a", "-bd", "-tzip", std::string("-mm=") + c.method, zip, "SRC/BULLETIN.TXT"});
    RunResult listing = RunProgram(board_, "pkzip", {"-V", zip});
    EXPECT_EQ(listing.exit_code, 0) << c.method;
    auto members = OurMembers(listing.out);
    // Has to stop the test on a missing member: operator[] below would insert an empty field list,
    // and index 1 would lie outside it.
    ASSERT_EQ(members.count("SRC/BULLETIN.TXT"), 1u) << listing.out;
    EXPECT_EQ(members["SRC/BULLETIN.TXT"][1], c.shown);
    RunResult typed = RunProgram(board_, "pkunzip", {"-C", zip});
    EXPECT_EQ(typed.exit_code, 0) << c.method;
    // Typing the whole text back shows that the method is decoded as well as named. EXPECT_TRUE
    // keeps a mismatch from printing 400 lines twice.
    EXPECT_TRUE(typed.out == WithCrLf(text)) << c.method;
  }
}

TEST_F(ProgramsTest, TypingFollowsTheFilespecs) {
  std::vector<TestMember> members = {
      TestMember::Stored("README.TXT", "read me\n"),
      TestMember::Stored("DOCS/GUIDE.TXT", "guide\n"),
      TestMember::Stored("GAME.EXE", "MZ"),
      TestMember::Stored("DOCS/", ""),
  };
  board_.Write("FILES/GAMES.ZIP", zip_test::BuildZip(members));
  struct Case {
    std::vector<std::string> filespecs;
    std::string out;
    int exit_code;
  } cases[] = {
      {{}, "read me\r\nguide\r\nMZ", 0},
      {{"*.txt"}, "read me\r\nguide\r\n", 0},
      {{"DOCS\\*.*"}, "guide\r\n", 0},
      {{"GAME.EXE", "README.*"}, "read me\r\nMZ", 0},
      {{"*.TXT", "NOPE.*"},
       "read me\r\nguide\r\nPKUNZIP: no file matching NOPE.* in C:\\FILES\\GAMES.ZIP\r\n",
       1},
      {{"GAME.E"}, "PKUNZIP: no file matching GAME.E in C:\\FILES\\GAMES.ZIP\r\n", 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-c", "C:\\FILES\\GAMES"};
    args.insert(args.end(), c.filespecs.begin(), c.filespecs.end());
    RunResult r = RunProgram(board_, "pkunzip", args);
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.filespecs);
    EXPECT_EQ(r.exit_code, c.exit_code) << testing::PrintToString(c.filespecs);
  }
}

// The door's frame line and menu follow the typed text: a title the text
// left open would swallow them, a colour left set would hide them.
TEST_F(ProgramsTest, TypingEndsWhatTheTextLeftOpen) {
  // Black on black, then a window title that is not closed.
  const std::string art = "\x1b[30;40m\x1b]0;x";
  board_.Write("FILES/ART.ZIP", zip_test::BuildZip({TestMember::Stored("ART.ANS", art)}));
  for (const char* option : {"-c", "-cm"}) {
    // The empty last argument must count as no filespec: the member is typed in full, with no
    // message about a missing match.
    RunResult r = RunProgram(board_, "pkunzip", {option, "C:\\FILES\\ART", ""}, "", "");
    EXPECT_EQ(r.out, art + "\x1b\\\x1b[0m") << option;
    // Redirected away from the caller's line (another line named for it),
    // the text goes as it is.
    RunOptions options = Options({option, "C:\\FILES\\ART", ""}, "", "");
    options.env = {{"QUARLO_CALLER_LINE", "0:0"}};
    r = board_.Run(Program("pkunzip"), options);
    EXPECT_EQ(r.out, art) << option;
  }
}

TEST_F(ProgramsTest, PausedDisplayWaitsForTheCallersEnter) {
  std::string text = SomeText(60);
  board_.Write("FILES/NEWS.ZIP", zip_test::BuildZip({TestMember::Stored("NEWS.TXT", text)}));
  std::string lines = WithCrLf(text);
  // Gives the offset just past the nth CR LF, so upto(24) is the length of the first page. n must
  // not exceed the 60 lines there are, since a failed find plus 2 wraps round to a small offset.
  auto upto = [&](int n) {  // the first n lines
    size_t at = 0;
    for (int i = 0; i < n; ++i) at = lines.find("\r\n", at) + 2;
    return at;
  };
  // The prompt is ten characters long: a CR, ten blanks and another CR wipe it, so that the next
  // line starts on a clean row.
  const std::string pause = "-- More --\r          \r";
  // 60 lines make pages of 24, 24 and 12. A pause stands between pages and not after the last, so
  // there are two, answered by the two Enters in the input below.
  std::string expected = lines.substr(0, upto(24)) + pause +
                         lines.substr(upto(24), upto(48) - upto(24)) + pause +
                         lines.substr(upto(48));
  RunResult r = RunProgram(board_, "pkunzip", {"-cm", "C:\\FILES\\NEWS", ""}, "", "\r\n\r\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, expected);
  // The caller gone after one page: no more pauses, and no hang.
  r = RunProgram(board_, "pkunzip", {"-CM", "C:\\FILES\\NEWS"}, "", "");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(r.timed_out);
  // End of input at the first pause counts as the caller having left: the other 36 lines follow in
  // one piece.
  EXPECT_EQ(r.out, lines.substr(0, upto(24)) + pause + lines.substr(upto(24)));
  // The continuous form never pauses.
  r = RunProgram(board_, "pkunzip", {"-C", "C:\\FILES\\NEWS"}, "", "");
  EXPECT_EQ(r.out, lines);
}

TEST_F(ProgramsTest, MissingOrBadArchives) {
  // The file exists and can be read but holds no end record, which sets "not a ZIP file" apart
  // from "file not found".
  board_.Write("FILES/TEXT.ZIP", "This is no ZIP at all\r\n");
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string out;
    int exit_code;
  } cases[] = {
      {"pkzip", {"-V", "C:\\FILES\\NOPE"}, "PKZIP: C:\\FILES\\NOPE.ZIP: file not found\r\n", 2},
      {"pkunzip", {"-c", "C:\\FILES\\NOPE"}, "PKUNZIP: C:\\FILES\\NOPE.ZIP: file not found\r\n", 2},
      {"pkzip", {"-V", "C:\\NODIR\\NOPE"}, "PKZIP: C:\\NODIR\\NOPE.ZIP: path not found\r\n", 2},
      {"pkzip", {"-V", "Q:\\NOPE"}, "PKZIP: Q:\\NOPE.ZIP: invalid drive\r\n", 2},
      {"pkzip", {"-V", "C:\\FILES\\TEXT"}, "PKZIP: C:\\FILES\\TEXT.ZIP: not a ZIP file\r\n", 2},
      {"pkunzip", {"-o", "C:\\FILES"}, "PKUNZIP: C:\\FILES.ZIP: file not found\r\n", 2},
      {"pkzip",
       {"-a", "C:\\FILES\\NEW"},
       "PKZIP: option -a is not supported; only -V (list) is\r\n",
       3},
  };
  for (const Case& c : cases) {
    RunResult r = RunProgram(board_, c.program, c.args);
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << testing::PrintToString(c.args);
  }
}

// A board whose drive map cannot be started is the sysop's problem: it is
// told on standard error, in the wording every program of ours uses, and
// the caller's screen stays clean.
TEST_F(ProgramsTest, ABadDriveMapIsASetUpErrorOnStandardError) {
  // ELSEWHERE has to exist, so that the third case gets past starting the drive map and fails on
  // the current directory, HERE, which lies outside it.
  board_.MakeDir("ELSEWHERE");
  board_.MakeDir("HERE");
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string drive_c;
    const char* said;
  } cases[] = {
      {"pkzip", {"-V", "C:\\GAMES"}, "/nonexistent/board", "PKZIP: drive map: "},
      {"pkunzip", {"-c", "C:\\GAMES"}, "/nonexistent/board", "PKUNZIP: drive map: "},
      {"pkunzip", {"C:\\GAMES"}, board_.Path("ELSEWHERE"), "which lies outside every mapped drive"},
  };
  for (const Case& c : cases) {
    RunOptions options = Options(c.args, "HERE", "");
    // Points drive C away from the board for this run only.
    options.env = {{"QUARLO_DRIVE_C", c.drive_c}};
    RunResult r = board_.Run(Program(c.program), options);
    EXPECT_EQ(r.out, "") << c.program;
    EXPECT_EQ(r.exit_code, 2) << c.program;
    // Only a part of the message is looked for, as the rest depends on the system's wording and
    // the board's temporary path.
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

TEST_F(ProgramsTest, ExtractionReplacesOnlyWithO) {
  std::vector<TestMember> members = {TestMember::Stored("README.TXT", "new readme\r\n"),
                                     TestMember::Stored("DOCS/GUIDE.TXT", "guide\r\n"),
                                     TestMember::Stored("DOCS/", "")};
  board_.Write("FILES/GAMES.ZIP", zip_test::BuildZip(members));
  // Only README.TXT is there beforehand, so the first run has one member to leave alone and one to
  // write.
  board_.Write("WORK/README.TXT", "old readme\r\n");
  RunResult r = RunProgram(board_, "pkunzip", {"C:\\FILES\\GAMES"}, "WORK");
  // Leaving an existing file alone is no error: the exit code stays 0 and the remark on the line
  // is all the caller sees.
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out,
            " Extracting: README.TXT  -- exists, not replaced\r\n Extracting: GUIDE.TXT\r\n");
  EXPECT_EQ(board_.Read("WORK/README.TXT"), "old readme\r\n");
  r = RunProgram(board_, "pkunzip", {"-o", "C:\\FILES\\GAMES"}, "WORK");
  EXPECT_EQ(r.exit_code, 0);
  // GUIDE.TXT, written by the first run, is now replaced as well. DOCS/ gets no line in either
  // run.
  EXPECT_EQ(r.out, " Extracting: README.TXT\r\n Extracting: GUIDE.TXT\r\n");
  EXPECT_EQ(board_.Read("WORK/README.TXT"), "new readme\r\n");
  // The whole directory is compared: DOCS/GUIDE.TXT lands beside README.TXT, no DOCS directory is
  // made and no temporary file is left.
  EXPECT_EQ(board_.List("WORK"), (std::vector<std::string>{"GUIDE.TXT", "README.TXT"}));
}

TEST_F(ProgramsTest, ExtractionOfTheLegacyArchives) {
  std::string legacy = quarlo_test::LegacyDir();
  QUARLO_NEED_FIXTURE(!legacy.empty(),
                      "legacy archives (not found at " << QUARLO_LEGACY_DIR << ")");
  board_.Write("FILES/PKZ204E0.ZIP", quarlo_test::ReadHostFile(legacy + "/PKZ204E0.ZIP"));
  // The files of this archive become the reference for the others, so a failure here has to end
  // the test.
  ASSERT_EQ(RunProgram(board_, "pkunzip", {"C:\\FILES\\PKZ204E0"}, "ORIG").exit_code, 0);
  // Checks that the reference is complete before anything is measured against it.
  ASSERT_EQ(board_.List("ORIG").size(), 15u);
  for (const char* zip :
       {"PKZ80B1.ZIP", "PKZ80B4.ZIP", "PKZ110.ZIP", "IMPLODE.ZIP", "PKZ204EX.ZIP"}) {
    board_.Write(std::string("FILES/") + zip, quarlo_test::ReadHostFile(legacy + "/" + zip));
    std::string dir = std::string("W") + zip;
    RunResult r = RunProgram(board_, "pkunzip", {"-o", std::string("C:\\FILES\\") + zip}, dir);
    EXPECT_EQ(r.exit_code, 0) << zip << r.out;
    // The program puts its remarks on a member after "--", so a line with one would mean a file
    // that was skipped or not kept.
    for (const std::string& line : SplitLines(r.out))
      EXPECT_EQ(line.find("--"), std::string::npos) << line;
    // Files are matched by name with those in ORIG. The archives need not hold all 15, but what
    // they do hold has to be identical byte for byte.
    for (const std::string& name : board_.List(dir)) {
      EXPECT_TRUE(board_.Read(dir + "/" + name) == board_.Read("ORIG/" + name))
          << zip << " " << name;
    }
    r = RunProgram(board_, "pkunzip", {"-t", std::string("C:\\FILES\\") + zip});
    EXPECT_EQ(r.exit_code, 0) << zip << r.out;
  }
  // The small letters must find TEST.TXT. The expected text goes through WithCrLf because typing
  // changes bare LFs, while the file in ORIG holds the bytes as extracted.
  RunResult r = RunProgram(board_, "pkunzip", {"-c", "C:\\FILES\\PKZ80B1", "test.txt"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, WithCrLf(board_.Read("ORIG/TEST.TXT")));
}

TEST_F(ProgramsTest, DamagedMembersAreReportedAndNotKept) {
  TestMember bad = TestMember::Stored("BAD.TXT", "damaged\n");
  // Flips one bit of the recorded CRC. The data stays whole, so the member decodes to its end and
  // fails only the final check.
  bad.crc ^= 0x10;
  TestMember secret = TestMember::Stored("SECRET.TXT", "xxxxxxxxxxxxxxxx");
  // Only the flag is set and the data is plain, so the member has to be skipped for its flag and
  // not for a failed decoding.
  secret.flags |= zip::kFlagEncrypted;
  // The name for method 97 is known to the program, a decoder for it is not; the message names the
  // method.
  TestMember odd = TestMember::Packed("ODD.DAT", 97, 0, "wavpack", "wavpack");
  std::vector<TestMember> members = {bad, secret, odd, TestMember::Stored("GOOD.TXT", "good\n")};
  board_.Write("FILES/MIXED.ZIP", zip_test::BuildZip(members));
  RunResult r = RunProgram(board_, "pkunzip", {"-o", "C:\\FILES\\MIXED"}, "WORK");
  EXPECT_EQ(r.exit_code, 1);
  // A bad member does not end the run: GOOD.TXT comes last and is still extracted. The exit code 1
  // tells that something before it went wrong.
  EXPECT_EQ(r.out,
            " Extracting: BAD.TXT  -- CRC error, not kept\r\n"
            "PKUNZIP: SECRET.TXT: encrypted, skipped\r\n"
            "PKUNZIP: ODD.DAT: unsupported compression method (WavPack)\r\n"
            " Extracting: GOOD.TXT\r\n");
  EXPECT_EQ(board_.List("WORK"), std::vector<std::string>{"GOOD.TXT"});
  r = RunProgram(board_, "pkunzip", {"-c", "C:\\FILES\\MIXED"});
  EXPECT_EQ(r.exit_code, 1);
  // The CRC is known only when the member has been read to its end. By then its text has been
  // typed, so here the error follows the text, where extraction can still drop the file.
  EXPECT_EQ(r.out,
            "damaged\r\n"
            "PKUNZIP: BAD.TXT: CRC error\r\n"
            "PKUNZIP: SECRET.TXT: encrypted, skipped\r\n"
            "PKUNZIP: ODD.DAT: unsupported compression method (WavPack)\r\n"
            "good\r\n");
  r = RunProgram(board_, "pkzip", {"-v", "C:\\FILES\\MIXED"});
  // The listing marks an encrypted member with a star after its name and explains the star in a
  // line of its own.
  EXPECT_NE(r.out.find("SECRET.TXT*\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("* encrypted: cannot be extracted here\r\n"), std::string::npos);
}

TEST_F(ProgramsTest, HostileArchivesWriteNothingOutsideTheCurrentDirectory) {
  board_.MakeDir("OUTSIDE");
  board_.Write("OUTSIDE/KEEP.TXT", "precious\n");
  const std::string outside = board_.Path("OUTSIDE");
  TestMember huge = TestMember::Stored("HUGE.DAT", "tiny");
  huge.zip64 = true;
  // Declares 2 to the power of 42 bytes, 4 TB, over four bytes of data. Such a length does not fit
  // in 32 bits, hence the ZIP64 fields.
  huge.uncompressed_size = uint64_t{1} << 42;
  // The order matters. LINK is a symbolic link to OUTSIDE and the next member goes through it: had
  // the link been made, THROUGH.TXT would land outside. LINK2 does the same with a link to a file
  // that a later member of the same name would overwrite. The names ".." and "SUB/." leave no file
  // name once the path is dropped.
  std::vector<TestMember> members = {
      TestMember::Stored("../UP.TXT", "up\n"),
      TestMember::Stored("../../UP2.TXT", "up2\n"),
      TestMember::Stored(outside + "/ABS.TXT", "absolute\n"),
      TestMember::Stored("..\\BACK.TXT", "back\n"),
      TestMember::Symlink("LINK", outside),
      TestMember::Stored("LINK/THROUGH.TXT", "through\n"),
      TestMember::Symlink("LINK2", outside + "/KEEP.TXT"),
      TestMember::Stored("LINK2", "written through a link?\n"),
      TestMember::Stored("PLANTED", "replaces the link\n"),
      TestMember::Stored("..", "dots\n"),
      TestMember::Stored("SUB/.", "dot\n"),
      huge,
  };
  board_.Write("FILES/EVIL.ZIP", zip_test::BuildZip(members));
  board_.MakeDir("WORK");
  // This link is on the disk before the program starts. Opening PLANTED for writing would follow
  // it into KEEP.TXT, so the extraction has to put a new file in the link's place.
  ASSERT_EQ(symlink((outside + "/KEEP.TXT").c_str(), board_.Path("WORK/PLANTED").c_str()), 0);
  RunResult r = RunProgram(board_, "pkunzip", {"-o", "C:\\FILES\\EVIL"}, "WORK");
  // The skipped members and the one cut short make the code 1, though seven files are written.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(board_.List("OUTSIDE"), std::vector<std::string>{"KEEP.TXT"});
  EXPECT_EQ(board_.Read("OUTSIDE/KEEP.TXT"), "precious\n");
  EXPECT_FALSE(board_.Exists("UP.TXT"));
  EXPECT_FALSE(board_.Exists("BACK.TXT"));
  // From WORK, ../../UP2.TXT would lie one level above the board itself.
  EXPECT_FALSE(board_.Exists("../UP2.TXT"));
  // Paths are dropped, not refused: the members come out under their last name, inside WORK.
  // HUGE.DAT is missing because its data ends long before the declared length.
  EXPECT_EQ(board_.List("WORK"),
            (std::vector<std::string>{"ABS.TXT", "BACK.TXT", "LINK2", "PLANTED", "THROUGH.TXT",
                                      "UP.TXT", "UP2.TXT"}));
  struct stat st;
  for (const std::string& name : board_.List("WORK")) {
    // lstat looks at the entry itself. stat would follow a link and report its target as a regular
    // file, hiding what is tested here.
    ASSERT_EQ(lstat(board_.Path("WORK/" + name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
  }
  EXPECT_EQ(board_.Read("WORK/PLANTED"), "replaces the link\n");
  EXPECT_EQ(board_.Read("WORK/LINK2"), "written through a link?\n");
  EXPECT_NE(r.out.find("PKUNZIP: LINK: a link, skipped\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PKUNZIP: ..: no usable file name, skipped\r\n"), std::string::npos);
  // The remark's wording is left open; what counts is that the member was tried and reported.
  EXPECT_NE(r.out.find(" Extracting: HUGE.DAT  -- "), std::string::npos);
}

// What an uploader's archive claims is no measure of the work: a member
// that inflates a thousand times past its declared size, a directory that
// claims four billion members, one that points at the end record itself.
// Each program ends at once, with its peak memory far below any claim, and
// writes no more of a member than the member declares.
TEST_F(ProgramsTest, ArchivesThatLieAboutTheirSizeOrTheirDirectory) {
  const std::string megabyte(1 << 20, 'x');
  TestMember swollen = TestMember::Packed("SWOLLEN.DAT", zip::kDeflated, 0,
                                          zip_test::RawDeflate(megabyte), megabyte);
  // The packed data still yields 1,048,576 bytes, so the decoder has to stop at the declared 1000
  // and not at the end of the stream.
  swollen.uncompressed_size = 1000;
  const std::string small = zip_test::BuildZip({swollen});

  zip_test::ArchiveOptions zip64;
  zip64.zip64_end = true;
  std::string billions = zip_test::BuildZip({TestMember::Stored("ONE.TXT", "one\n")}, zip64);
  // PK 06 06 is the signature of the ZIP64 end record. The length 4 is given so that the string is
  // exactly the four signature bytes.
  const size_t record = billions.find(std::string("PK\x06\x06", 4));
  ASSERT_NE(record, std::string::npos);
  // Both counts are eight bytes wide, lowest byte first. Four billion records of at least 46 bytes
  // would take 184 GB, so reserving memory by the claim would pass the limit checked below.
  for (size_t field : {record + 24, record + 32}) {  // members on this disk, and in all
    uint64_t claimed = 4000000000u;
    for (int i = 0; i < 8; ++i) billions[field + i] = static_cast<char>(claimed >> (8 * i));
  }

  std::string itself = zip_test::BuildZip({TestMember::Stored("ONE.TXT", "one\n")});
  // Searched from the back, because the end record is the last thing in the file.
  const size_t end = itself.rfind(std::string("PK\x05\x06", 4));
  ASSERT_NE(end, std::string::npos);
  // The end record is 22 bytes long without a comment. Size and offset together make the directory
  // cover exactly that record, which does not start with a directory entry's signature.
  for (int i = 0; i < 4; ++i) {
    itself[end + 12 + i] = static_cast<char>(22 >> (8 * i));   // the directory's size
    itself[end + 16 + i] = static_cast<char>(end >> (8 * i));  // and its offset: the end record
  }

  const struct {
    const char* what;
    std::string zip;
  } cases[] = {{"a member 1000 times its declared size", small},
               {"four billion members claimed", billions},
               {"a directory that is its own end record", itself}};
  for (const auto& c : cases) {
    board_.Write("FILES/EVIL.ZIP", c.zip);
    for (std::vector<std::string> args : {std::vector<std::string>{"pkzip", "-V"},
                                          {"pkunzip", "-t"},
                                          {"pkunzip", "-c"},
                                          {"pkunzip", "-o"}}) {
      const std::string trace = std::string(c.what) + ", " + args[0] + " " + args[1];
      // One directory for each option, used again by the next archives. The size check below holds
      // for whatever files have gathered there.
      const std::string work = "WORK" + args[1];
      board_.MakeDir(work);
      // time(1) writes the peak resident memory in KB (%M) to a file of its own, so that the
      // program's output stays as it is for the size check.
      RunOptions options = Options({"-f", "%M", "-o", board_.Path("rss"), Program(args[0].c_str()),
                                    args[1], "C:\\FILES\\EVIL"},
                                   work, "");
      options.timeout_seconds = 60;
      RunResult r = board_.Run("/usr/bin/time", options);
      EXPECT_FALSE(r.timed_out) << trace;
      EXPECT_EQ(r.term_signal, 0) << trace;
      // time(1) puts "Command exited with non-zero status" before the figure.
      std::string rss = board_.Read("rss");
      // The search starts two characters from the end to step over the final newline. "Command
      // exited...\n5120\n" gives "5120\n"; with a single line nothing is found, and npos + 1 wraps
      // to 0, the start of the text.
      rss = rss.substr(rss.find_last_of('\n', rss.size() - 2) + 1);
      // The leading 0 lets stol read an empty file as 0 where it would throw, so a missing figure
      // fails this check with its trace.
      EXPECT_GT(std::stol("0" + rss), 0) << trace;
      // The figure is in KB, so the bound is 200 MB.
      EXPECT_LT(std::stol("0" + rss), 200 * 1024) << trace << ": peak KB";
      // No more of a member than it declares reaches the caller or the disk.
      EXPECT_LT(r.out.size(), 1000u + 4096u) << trace;
      for (const std::string& name : board_.List(work)) {
        EXPECT_LE(board_.Read(work + "/" + name).size(), 1000u) << trace << ": " << name;
      }
    }
  }
}

// A directory may point many records at one member, or one member's
// record into another member's data, so that a small archive unpacks to
// many times its size: nothing of such an archive is decoded.
TEST_F(ProgramsTest, ArchivesWhoseMembersOverlapAreRefused) {
  const std::string megabyte(1 << 20, 'x');
  TestMember big =
      TestMember::Packed("BIG.DAT", zip::kDeflated, 0, zip_test::RawDeflate(megabyte), megabyte);
  std::vector<TestMember> repeated = {big};
  // Together with the first this makes 200 records. They carry different names but share one local
  // header at offset 0, so a single packed megabyte would unpack to 200 MB.
  for (int i = 1; i < 200; ++i) {
    TestMember again = big;
    again.name = "BIG" + std::to_string(i) + ".DAT";
    again.local_header_at = 0;
    repeated.push_back(again);
  }
  // B's local header and data, stored as A's data, and listed as B too.
  TestMember inner = TestMember::Stored("B.TXT", "inner member\n");
  // B is first packed on its own, so that its local header can be cut from the result.
  std::string inner_bytes = zip_test::BuildZip({inner});
  // A local header is 30 bytes plus the name. With five bytes of name and 13 of data, the first 48
  // bytes are B's header and data, without the directory that follows.
  TestMember outer = TestMember::Stored(
      "A.DAT", inner_bytes.substr(0, 30 + inner.name.size() + inner.data.size()));
  // A.DAT comes first in the archive, so its data, and with it B's header, starts at 30 + 5 = 35.
  inner.local_header_at = 30 + static_cast<int64_t>(outer.name.size());
  zip_test::ArchiveOptions reversed;
  // Lists Y.TXT before X.TXT while the data keeps its order. Nothing overlaps, so a check that
  // expects rising offsets in the directory would wrongly refuse it.
  reversed.directory_order = {1, 0};
  const struct {
    const char* what;
    std::vector<TestMember> members;
    zip_test::ArchiveOptions options;
    bool refused;
  } cases[] = {
      {"200 records on one member", repeated, {}, true},
      {"a member inside another", {outer, inner}, {}, true},
      {"members listed out of order",
       {TestMember::Stored("X.TXT", "x\n"), TestMember::Stored("Y.TXT", "y\n")},
       reversed,
       false},
  };
  for (const auto& c : cases) {
    board_.Write("FILES/EVIL.ZIP", zip_test::BuildZip(c.members, c.options));
    for (const char* option : {"-t", "-c", "-o"}) {
      std::string work = std::string("WORK") + option;
      RunResult r = RunProgram(board_, "pkunzip", {option, "C:\\FILES\\EVIL"}, work);
      if (c.refused) {
        EXPECT_EQ(r.out, "PKUNZIP: C:\\FILES\\EVIL.ZIP: members overlap one another, refused\r\n")
            << c.what << option;
        EXPECT_EQ(r.exit_code, 2) << c.what << option;
        // The refusal concerns the archive as a whole, so not even the first member may have been
        // written.
        EXPECT_TRUE(board_.List(work).empty()) << c.what << option;
      } else {
        EXPECT_EQ(r.exit_code, 0) << c.what << option << r.out;
      }
    }
  }
}

// A file-size limit of 32 KB (64 where the shell counts in kilobytes)
// stands in for a full disk: the first member that cannot be written stops
// the extraction, and no temporary file is left behind.
TEST_F(ProgramsTest, ExtractionStopsAtTheFirstWriteFailure) {
  // SMALL1.TXT has 631 bytes and fits under the limit, BIG.DAT with 200,000 passes it in either
  // unit. SMALL2.TXT would fit again, so its absence shows that the run stopped and did not just
  // skip a member.
  std::vector<TestMember> members = {TestMember::Stored("SMALL1.TXT", SomeText(20)),
                                     TestMember::Stored("BIG.DAT", std::string(200000, 'b')),
                                     TestMember::Stored("SMALL2.TXT", SomeText(20))};
  board_.Write("FILES/GAMES.ZIP", zip_test::BuildZip(members));
  board_.MakeDir("WORK");
  // Going past the limit raises SIGXFSZ, which by default ends the process. The expected "File too
  // large" can only be printed if the write returns an error and the program lives on.
  RunOptions options = Options(
      {"-c", "ulimit -f 64 && exec \"$0\" \"$@\"", Program("pkunzip"), "-o", "C:\\FILES\\GAMES"},
      "WORK", "");
  RunResult r = board_.Run("/bin/sh", options);
  EXPECT_EQ(
      r.out,
      " Extracting: SMALL1.TXT\r\n"
      " Extracting: BIG.DAT  -- write error: File too large, not kept; extraction stopped\r\n");
  // Code 5 marks an extraction that was stopped, as against 1 for a run that went on past a bad
  // member.
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_EQ(board_.List("WORK"), std::vector<std::string>{"SMALL1.TXT"});
}

// What one run writes is counted across its members: the member that
// would take it past QUARLO_UNPACK_LIMIT_MB stops the extraction.
TEST_F(ProgramsTest, ExtractionStopsAtTheUnpackLimit) {
  const std::string text = SomeText(12000);  // some 450 KB
  // Each text has 408,894 bytes, two of them 817,788, which is under 1 MB; the three megabytes of
  // BOMB.DAT then pass it. All four members make 3,963,521 bytes, under the limit of 4 in a later
  // case.
  std::vector<TestMember> members = {
      TestMember::Packed("FIRST.TXT", zip::kDeflated, 0, zip_test::RawDeflate(text), text),
      TestMember::Packed("SECOND.TXT", zip::kDeflated, 0, zip_test::RawDeflate(text), text),
      TestMember::Packed("BOMB.DAT", zip::kDeflated, 0,
                         zip_test::RawDeflate(std::string(3 << 20, 0)), std::string(3 << 20, 0)),
      TestMember::Stored("LAST.TXT", "last\n")};
  board_.Write("FILES/GAMES.ZIP", zip_test::BuildZip(members));
  // The verb follows the method: Inflating for deflated members, Extracting for stored ones.
  const std::string all_lines =
      "  Inflating: FIRST.TXT\r\n  Inflating: SECOND.TXT\r\n  Inflating: BOMB.DAT\r\n"
      " Extracting: LAST.TXT\r\n";
  const struct {
    const char* limit;  // null: unset
    std::string out;
    int exit_code;
    std::vector<std::string> files;
  } cases[] = {
      {"1",
       "  Inflating: FIRST.TXT\r\n  Inflating: SECOND.TXT\r\n"
       "  Inflating: BOMB.DAT  -- more than 1 MB unpacked in this run; extraction stopped\r\n",
       5,
       {"FIRST.TXT", "SECOND.TXT"}},
      {"4", all_lines, 0, {"BOMB.DAT", "FIRST.TXT", "LAST.TXT", "SECOND.TXT"}},
      // The default, 512 MB, for anything that is no number of megabytes.
      {nullptr, all_lines, 0, {"BOMB.DAT", "FIRST.TXT", "LAST.TXT", "SECOND.TXT"}},
      {"0", all_lines, 0, {"BOMB.DAT", "FIRST.TXT", "LAST.TXT", "SECOND.TXT"}},
      {"1MB", all_lines, 0, {"BOMB.DAT", "FIRST.TXT", "LAST.TXT", "SECOND.TXT"}},
  };
  for (const auto& c : cases) {
    // The limits give five different names, with plain WORK for the unset one, so each list of
    // files starts from an empty directory.
    std::string work = std::string("WORK") + (c.limit != nullptr ? c.limit : "");
    board_.MakeDir(work);
    RunOptions options = Options({"-o", "C:\\FILES\\GAMES"}, work, "");
    // When unset the variable is left out altogether, which is not the same case as an empty
    // value.
    if (c.limit != nullptr) options.env.push_back({"QUARLO_UNPACK_LIMIT_MB", c.limit});
    RunResult r = board_.Run(Program("pkunzip"), options);
    const char* what = c.limit != nullptr ? c.limit : "unset";
    EXPECT_EQ(r.out, c.out) << what;
    EXPECT_EQ(r.exit_code, c.exit_code) << what;
    EXPECT_EQ(board_.List(work), c.files) << what;
  }
}

// Each file gets its member's DOS date and time, read as local time, so
// that an archive made of the files carries the dates of the upload.
TEST_F(ProgramsTest, ExtractedFilesCarryTheirMembersDateAndTime) {
  // Packs a date as DOS does: seven bits of years since 1980, four of month, five of day.
  // 2012-09-19 gives 32, 9 and 19, which is 0x4133.
  auto dos_date = [](int y, int m, int d) {
    return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d);
  };
  // Seconds have five bits and are halved, so only even ones survive. The cases use even seconds
  // for that reason; 14:21:06 stores 3 for its seconds.
  auto dos_time = [](int h, int m, int s) {
    return static_cast<uint16_t>((h << 11) | (m << 5) | (s / 2));
  };
  const struct {
    const char* name;
    uint16_t date, time;
    const char* shown;  // in UTC
  } cases[] = {
      {"OLDEST.TXT", dos_date(1980, 1, 1), dos_time(0, 0, 0), "1980-01-01 05:00:00"},
      {"WINTER.TXT", dos_date(1994, 2, 28), dos_time(23, 59, 58), "1994-03-01 04:59:58"},
      {"SUMMER.TXT", dos_date(2012, 9, 19), dos_time(14, 21, 6), "2012-09-19 18:21:06"},
      {"LATEST.TXT", dos_date(2099, 12, 31), dos_time(12, 0, 30), "2099-12-31 17:00:30"},
  };
  std::vector<TestMember> members;
  for (const auto& c : cases) {
    TestMember m = TestMember::Stored(c.name, std::string(c.name) + "\n");
    m.dos_date = c.date;
    m.dos_time = c.time;
    members.push_back(m);
  }
  board_.Write("FILES/DATES.ZIP", zip_test::BuildZip(members));
  for (const char* option : {"-o", ""}) {
    std::string work = std::string("WORK") + option;
    board_.MakeDir(work);
    std::vector<std::string> args = {"C:\\FILES\\DATES"};
    // The empty option stands for a plain extraction and is left out, as an empty first argument
    // would be something else.
    if (*option != '\0') args.insert(args.begin(), option);
    RunOptions options = Options(args, work, "");
    // The zone is spelled out with its rules, changing in March and November, so the result does
    // not depend on the machine's own zone or its zone files.
    options.env.push_back({"TZ", "EST5EDT,M3.2.0,M11.1.0"});
    RunResult r = board_.Run(Program("pkunzip"), options);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    for (const auto& c : cases) {
      struct stat st;
      ASSERT_EQ(stat(board_.Path(work + "/" + c.name).c_str(), &st), 0) << c.name;
      char shown[32];
      // gmtime shows the stored moment in UTC, so the zone the tests themselves run in has no part
      // in the comparison.
      strftime(shown, sizeof shown, "%Y-%m-%d %H:%M:%S", gmtime(&st.st_mtime));
      EXPECT_STREQ(shown, c.shown) << c.name << " " << option;
    }
  }
}

TEST_F(ProgramsTest, TheDoorsCommandThroughTheInterpreter) {
  ASSERT_TRUE(HaveTool(quarlo_test::BuildDir() + "/quarlo-command")) << "quarlo-command not built";
  board_.Write("FILES/GAMES.ZIP",
               zip_test::BuildZip({TestMember::Stored("README.TXT", "hello\n")}));
  RunOptions options;
  // The command line goes to the interpreter as one string. The blank at its end must not turn
  // into a filespec that matches nothing.
  RunResult r = board_.RunCommand("/C PKUNZIP -C C:\\FILES\\GAMES ", options);
  EXPECT_EQ(r.out, "hello\r\n");
  r = board_.RunCommand("/C PKZIP -V C:\\FILES\\GAMES", options);
  // rfind with position 0 can match only at the start, so this asks whether the output begins with
  // the heading.
  EXPECT_EQ(r.out.rfind("Searching ZIP: C:\\FILES\\GAMES.ZIP\r\n", 0), 0u) << r.out;
}

}  // namespace
