// What the ARC tests share: the input table every method is run on, files
// on a scratch board, and the independent tools that check our archives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/fixtures.h"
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

// True when an independent tool is installed (scripts/install-deps).
bool HaveTool(const std::string& path);

// Skips, or under QUARLO_REQUIRE_FIXTURES=1 fails, a test without the tool.
#define ARC_NEED_TOOL(path) QUARLO_NEED_FIXTURE(arc_test::HaveTool(path), path)

// Runs a tool on the board with no standard input (SEA ARC loops on an
// empty prompt otherwise: it is always given the w and o options too).
quarlo_test::RunResult Tool(const quarlo_test::ScratchBoard& board, const std::string& path,
                            std::vector<std::string> args, const std::string& cwd = "");

// Checks an archive on the board with every verifier: nomarch -t, nomarch
// -U extraction, SEA ARC t and xwo extraction; each extracted file must be
// `expected` member by member (name as stored, bytes).
void ExpectVerifiersRead(const quarlo_test::ScratchBoard& board, const std::string& archive,
                         const std::vector<std::pair<std::string, std::string>>& expected);

// Each member of an ARC archive cut out, header and data, into an archive
// of its own that ends with the end mark.
std::vector<std::string> SplitMembers(const std::string& archive);

// Checks an archive on the board with unar, the reader of PAK's own
// methods: each member is cut into an archive of its own (unar 1.10.1
// misreads LZW members after the first of an archive: crunched, squashed
// and crushed alike), tested by lsar -t and extracted by unar, which must
// give `expected` member by member. Returns the method lsar -L names for
// each member.
std::map<std::string, int> ExpectUnarReads(
    const quarlo_test::ScratchBoard& board, const std::string& archive,
    const std::vector<std::pair<std::string, std::string>>& expected);

// The method lsar -L names for each member of an archive on the board,
// by the member's name as stored.
std::map<std::string, int> LsarMethods(const quarlo_test::ScratchBoard& board,
                                       const std::string& archive);

}  // namespace arc_test
