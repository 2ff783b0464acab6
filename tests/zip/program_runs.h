// What the end-to-end tests of PKZIP and PKUNZIP share: the built programs
// run on a scratch board (a temporary drive C), the independent tools that
// make or check archives beside them, and the listing read back field by
// field.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/crlf_lines.h"
#include "support/scratch_board.h"

namespace zip_test {

// The built program `name` ("pkzip", "pkunzip").
std::string Program(const char* name);

bool HaveTool(const std::string& path);

quarlo_test::RunOptions Options(std::vector<std::string> args, const std::string& cwd,
                                const std::string& input);

// Runs one of our programs in `cwd` (made first when given).
quarlo_test::RunResult RunProgram(const quarlo_test::ScratchBoard& board, const char* program,
                                  std::vector<std::string> args, const std::string& cwd = "",
                                  const std::string& input = "");

// Runs an independent tool on the board; fails the test when it fails.
void Tool(const quarlo_test::ScratchBoard& board, const std::string& path,
          std::vector<std::string> args, const std::string& cwd = "",
          const std::string& input = "");

using quarlo_test::SplitLines;
std::vector<std::string> Words(const std::string& line);
std::string WithCrLf(const std::string& text);
std::string SomeText(int lines);

extern const char kHead[];
extern const char kRule[];
extern const char kTotalRule[];

// The member lines of our listing, keyed by name: length, method, size,
// ratio, date, time, CRC.
std::map<std::string, std::vector<std::string>> OurMembers(const std::string& listing);

// The same fields as `unzip -v` gives them, in our notation.
std::map<std::string, std::vector<std::string>> UnzipMembers(const quarlo_test::ScratchBoard& board,
                                                             const std::string& zip);

void ExpectSameMembers(const std::map<std::string, std::vector<std::string>>& ours,
                       const std::map<std::string, std::vector<std::string>>& theirs);

class ProgramsTest : public testing::Test {
 protected:
  void SetUp() override;

  // FILES/GAMES.ZIP made by Info-ZIP zip from three files of a fixed date.
  void MakeGamesZip(const std::vector<std::string>& extra_args = {});

  quarlo_test::ScratchBoard board_;
};

}  // namespace zip_test
