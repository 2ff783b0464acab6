// What the self-extractor's tests share: making a program of a ZIP with the
// built ZIP2EXE, and running the independent tools.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/scratch_board.h"

namespace sfx_test {

std::string Zip2Exe();
bool HaveTool(const std::string& path);

// Writes `zip` as TOOLS/<base>.ZIP on the board and runs ZIP2EXE <base>
// there, making TOOLS/<base>.EXE.
quarlo_test::RunResult MakeProgram(const quarlo_test::ScratchBoard& board, const std::string& base,
                                   const std::string& zip,
                                   std::vector<std::pair<std::string, std::string>> env = {});

// The built DOS stub's bytes.
std::string Stub();

// Writes TOOLS/<base>.EXE as the stub and `zip` simply joined (as COPY /B
// would), for archives ZIP2EXE refuses to make a program of.
void JoinProgram(const quarlo_test::ScratchBoard& board, const std::string& base,
                 const std::string& zip);

// ZIPs PKUNZIP calls damaged or overlapping: an end record that declares
// three members over a directory of 0 bytes; forty directory records on
// one local header.
std::string ZeroByteDirectoryZip();
std::string OneHeaderManyRecordsZip();

// Runs an independent tool with `cwd` (below the board root) current.
quarlo_test::RunResult RunTool(const quarlo_test::ScratchBoard& board, const std::string& path,
                               std::vector<std::string> args, const std::string& cwd);

}  // namespace sfx_test
