// What the ARC tests share: the input table every method is run on, files
// on a scratch board, and the independent tools that check our archives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/scratch_board.h"

namespace arc_test {

struct Input {
  const char* name;  // an 8.3 member name
  std::string bytes;
};

// Empty, one byte, runs (0x90 among them, and runs around 255), random
// bytes that no method shrinks, text that fills the 12-bit table and then
// changes so that the table is reset, and files past 64 KB and 1 MB.
const std::vector<Input>& Inputs();

// True when an independent tool is installed. Under
// QUARLO_REQUIRE_FIXTURES=1 a missing one fails the test instead of
// skipping it.
bool ToolMissing(const std::string& path);

#define ARC_NEED_TOOL(path)                                                         \
  do {                                                                              \
    if (arc_test::ToolMissing(path)) {                                              \
      if (arc_test::FixturesRequired()) FAIL() << path << " is not installed";     \
      GTEST_SKIP() << path << " is not installed (scripts/install-deps)";           \
    }                                                                               \
  } while (0)

bool FixturesRequired();

// Runs a tool on the board with no standard input (SEA ARC loops on an
// empty prompt otherwise: it is always given the w and o options too).
quarlo_test::RunResult Tool(const quarlo_test::ScratchBoard& board, const std::string& path,
                            std::vector<std::string> args, const std::string& cwd = "");

// Checks an archive on the board with every verifier: nomarch -t, nomarch
// -U extraction, SEA ARC t and xwo extraction; each extracted file must be
// `expected` member by member (name as stored, bytes).
void ExpectVerifiersRead(const quarlo_test::ScratchBoard& board, const std::string& archive,
                         const std::vector<std::pair<std::string, std::string>>& expected);

}  // namespace arc_test
