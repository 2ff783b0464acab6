// What the tests of the door's real conversions share: the independent
// tools that check an archive we wrote, the choices with their programs and
// tools, ZIP fixtures made by Info-ZIP zip, and a board with one area.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "e2e/door_e2e.h"
#include "support/fixtures.h"

namespace quarlo_test {

using Files = std::map<std::string, std::string>;  // upper-cased name -> bytes

bool IsExecutable(const std::string& path);
// A fresh directory under /tmp; empty when none could be made.
std::string TempDir();
void RemoveTree(const std::string& dir);
// Every regular file below `dir`, by its name alone.
void ReadTree(const std::string& dir, Files* files);
// Every name below `dir` ("./FILES/GAMES.ZIP" and a line end), sorted, to
// see what a run added.
std::vector<std::string> Everything(const std::string& dir);

// An independent tool that extracts an archive into the current directory;
// %s is the archive's host path.
struct Extractor {
  const char* name;
  const char* program;
  const char* command;
  // Given each member of an ARC archive cut into an archive of its own
  // (unar misreads LZW members after the first of an archive).
  bool member_by_member;
};

extern const Extractor kNomarch;
// SEA ARC loops on an empty prompt unless its input is closed.
extern const Extractor kArc;
extern const Extractor kLhasa;
extern const Extractor kBsdtar;
extern const Extractor kUnzip;
// Reads PAK's own methods as well as ARC's.
extern const Extractor kUnar;

// What the tool extracts; *ok is false when it reports a failure.
Files ExtractWith(const Extractor& tool, const std::string& archive, bool* ok,
                  std::string* log = nullptr);

struct Choice {
  const char* letter;
  const char* ext;
  const char* program;  // in build/libexec
  std::vector<Extractor> tools;
};

// S, P, L and E.
const std::vector<Choice>& Choices();
// One of our programs in the build tree's libexec.
std::string Program(const std::string& name);
// The programs a conversion runs that are not built; empty when all are.
std::string MissingPrograms();
// The independent tools that check the results (scripts/install-deps) that
// are missing; empty when all are there.
std::string MissingTools();

// A test fails without the programs and skips without the tools (or fails,
// under QUARLO_REQUIRE_FIXTURES=1).
#define NEED_PROGRAMS_AND_TOOLS()                                                            \
  do {                                                                                       \
    ASSERT_EQ(MissingPrograms(), "") << "not built";                                         \
    QUARLO_NEED_FIXTURE(MissingTools().empty(), MissingTools() << "(scripts/install-deps)"); \
  } while (0)

// Deterministic bytes that do not compress.
std::string NoiseBytes(size_t n, uint32_t seed);
// The members of the Info-ZIP fixture: text, noise, something that
// compresses well, and an empty file.
Files InfoZipMembers(uint32_t seed = 7);
// Packs `members` with Info-ZIP zip into `zip_rel` on the board.
bool MakeInfoZip(const ScratchBoard& board, const std::string& zip_rel, const Files& members);
// The bytes of Info-ZIP's ZIP of `members`, packed once for the build tree
// (build/test-fixtures, by a hash of the members): a large fixture of a
// test run as many processes, one a parameter, is not packed in each.
// Empty when zip failed.
std::string InfoZipKept(const Files& members);
// The legacy PKZIP 1.10 archive with Imploded members; empty without the
// legacy archives.
std::string LegacyImploded();

// The caller's keys for a conversion of `name`, then Q.
std::string ConvertInput(const Choice& c, const std::string& name);
std::string CompletionLine(const Choice& c, const std::string& name);
// What the caller is told instead when the conversion made no file.
std::string FailureLine(const Choice& c, const std::string& name);
// The last line the action writes before its final read.
std::string FinalLine(const Choice& c);

// A board with one area, C:\FILES\, whose COMMAND.COM is the real
// interpreter.
class FilesBoard : public DoorBoard {
 public:
  FilesBoard();
  RunResult Convert(const Choice& c, const std::string& name, RunOptions options = {}) const;
};

// The files an archive extracted to, against the expected ones.
void ExpectSameFiles(const Files& got, const Files& expected, const std::string& log);
// Checks the archive at `rel` with every tool of the choice (and, for E,
// by running it in DOSBox) against `expected`.
void ExpectExtractsTo(const ScratchBoard& board, const Choice& c, const std::string& rel,
                      const Files& expected);

}  // namespace quarlo_test
