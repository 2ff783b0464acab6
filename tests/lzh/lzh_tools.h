// Running the independent LZH tools (lhasa, bsdtar, 7-Zip) on an archive
// on a scratch board.
#pragma once

#include <string>
#include <vector>

#include "support/scratch_board.h"

namespace lzh_test {

struct Tool {
  const char* name;
  const char* path;
};
inline constexpr Tool kLhasa = {"lhasa", "/usr/bin/lhasa"};
inline constexpr Tool kBsdtar = {"bsdtar", "/usr/bin/bsdtar"};
inline constexpr Tool kSevenZip = {"7z", "/usr/bin/7z"};

bool HaveTool(const Tool& tool);
// All three, for the tests that check an archive with each of them.
bool HaveAllTools();

// Runs a tool with `args` in `cwd` (below the board root); the exit code
// and everything it wrote in *output.
int RunTool(const quarlo_test::ScratchBoard& board, const Tool& tool, std::vector<std::string> args,
            const std::string& cwd, std::string* output);

// Extracts the archive at board path `archive` with each of lhasa and
// bsdtar into a fresh directory and tests it with lhasa and 7-Zip.
// Returns "" when all agree that it holds exactly `expected` (file name
// to bytes, names compared without regard to case), else what went wrong.
std::string CheckWithTools(const quarlo_test::ScratchBoard& board, const std::string& archive,
                           const std::vector<std::pair<std::string, std::string>>& expected);

}  // namespace lzh_test
