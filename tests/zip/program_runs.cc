/*
 * Runs the built programs and outside tools on a scratch board and turns what they print into
 * values a test can compare. A run goes from Options through the board to a RunResult. OurMembers
 * and UnzipMembers then cut two differently laid out listings into the same seven fields by member
 * name, and ExpectSameMembers compares them. The fixture supplies the board and the archive that
 * both sides read, and kRule and kTotalRule serve as expected lines and as the parser's landmarks.
 */
#include "program_runs.h"

#include <unistd.h>

#include <sstream>

#include "support/fixtures.h"

namespace zip_test {

using quarlo_test::RunOptions;
using quarlo_test::RunResult;
using quarlo_test::ScratchBoard;

std::string Program(const char* name) { return quarlo_test::BuildDir() + "/libexec/" + name; }

bool HaveTool(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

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
                     const std::string& cwd, const std::string& input) {
  if (!cwd.empty()) board.MakeDir(cwd);
  return board.Run(Program(program), Options(std::move(args), cwd, input));
}

void Tool(const ScratchBoard& board, const std::string& path, std::vector<std::string> args,
          const std::string& cwd, const std::string& input) {
  RunResult r = board.Run(path, Options(std::move(args), cwd, input));
  // A failed ASSERT returns from this helper only, so the calling test goes on with the failure
  // recorded.
  ASSERT_EQ(r.exit_code, 0) << path << ": " << r.out << r.err;
}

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
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string SomeText(int lines) {
  std::string s;
  for (int i = 1; i <= lines; ++i) s += "Line " + std::to_string(i) + " of the sysop's bulletin\n";
  return s;
}

const char kHead[] = "  Length  Method        Size  Ratio    Date     Time   CRC-32   Name";
const char kRule[] = "--------  --------  --------  -----  --------  -----  --------  ----";
const char kTotalRule[] = "--------            --------  -----                             -------";

std::map<std::string, std::vector<std::string>> OurMembers(const std::string& listing) {
  std::map<std::string, std::vector<std::string>> members;
  std::vector<std::string> lines = SplitLines(listing);
  bool in_members = false;
  for (const std::string& line : lines) {
    if (line == kRule) {
      in_members = true;
      continue;
    }
    // The totals below this rule are no member, so reading ends here.
    if (line == kTotalRule) break;
    if (!in_members) continue;
    std::vector<std::string> w = Words(line);
    if (w.size() < 8) continue;
    // Word 7 is the name, so a shorter line cannot be a member. Names are taken to hold no blanks,
    // as only their first word would be kept.
    members[w[7]] = {w[0], w[1], w[2], w[3], w[4], w[5], w[6]};
  }
  return members;
}

std::map<std::string, std::vector<std::string>> UnzipMembers(const ScratchBoard& board,
                                                             const std::string& zip) {
  RunOptions options;
  options.args = {"-v", zip};
  RunResult r = board.Run("/usr/bin/unzip", options);
  std::map<std::string, std::vector<std::string>> members;
  for (const std::string& line : SplitLines(r.out, "\n")) {
    std::vector<std::string> w = Words(line);
    // Heading and rule of unzip also have eight words, but do not start with a number; the totals
    // line starts with one, but has fewer words.
    if (w.size() != 8 || w[0].find_first_not_of("0123456789") != std::string::npos) continue;
    std::string method = w[1].rfind("Defl", 0) == 0 ? "Deflated" : w[1];
    const std::string& date = w[4];  // YYYY-MM-DD
    // 2024-03-05 becomes 03-05-24, the order our listing uses.
    std::string ours = date.substr(5, 2) + "-" + date.substr(8, 2) + "-" + date.substr(2, 2);
    members[w[7]] = {w[0], method, w[2], w[3], ours, w[5], w[6]};
  }
  return members;
}

void ExpectSameMembers(const std::map<std::string, std::vector<std::string>>& ours,
                       const std::map<std::string, std::vector<std::string>>& theirs) {
  ASSERT_EQ(ours.size(), theirs.size());
  for (const auto& [name, fields] : theirs) {
    auto it = ours.find(name);
    ASSERT_NE(it, ours.end()) << name;
    const std::vector<std::string>& mine = it->second;
    // Field 3, the ratio, is left out here and compared with a tolerance below.
    for (int i : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(mine[i], fields[i]) << name << " field " << i;
    // unzip rounds its ratio its own way; allow it a point.
    int our_ratio = std::stoi(mine[3]), their_ratio = std::stoi(fields[3]);
    EXPECT_LE(std::abs(our_ratio - their_ratio), 1) << name;
  }
}

void ProgramsTest::SetUp() {
  ASSERT_TRUE(HaveTool(Program("pkzip")) && HaveTool(Program("pkunzip")))
      << "pkzip/pkunzip not built";
}

void ProgramsTest::MakeGamesZip(const std::vector<std::string>& extra_args) {
  QUARLO_NEED_FIXTURE(HaveTool("/usr/bin/zip"), "Info-ZIP zip (/usr/bin/zip)");
  board_.Write("SRC/README.TXT", SomeText(30));
  board_.Write("SRC/GAME.EXE", std::string(5000, '\x90') + "MZ code");
  // A single byte gains nothing from deflate, so zip stores it; the other two files compress well.
  // One archive thus shows both methods.
  board_.Write("SRC/TINY.DAT", "z");
  Tool(board_, "/usr/bin/touch",
       {"-d", "2024-03-05 10:20:30", "SRC/README.TXT", "SRC/GAME.EXE", "SRC/TINY.DAT"});
  board_.MakeDir("FILES");
  // -j drops the SRC directory from the names and -X leaves out extra file attributes. Extra
  // options must come before the archive's name, which zip takes as its first plain argument.
  std::vector<std::string> args = {"-q", "-X", "-j"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  args.insert(args.end(), {"FILES/GAMES.ZIP", "SRC/README.TXT", "SRC/GAME.EXE", "SRC/TINY.DAT"});
  Tool(board_, "/usr/bin/zip", args);
}

}  // namespace zip_test
