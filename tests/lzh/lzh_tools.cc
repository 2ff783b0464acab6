/*
 * Each tool run goes through RunTool, which hands the program to the scratch board and joins its
 * two output streams into one text for the error message. CheckWithTools takes the tools in turn
 * and stops at the first that disagrees; after each extraction CompareExtracted holds the tool's
 * own directory against the expected names and bytes. An empty string means agreement all along
 * the way, so a failure needs a text of its own.
 */
#include "lzh_tools.h"

#include <strings.h>
#include <unistd.h>

namespace lzh_test {

bool HaveTool(const Tool& tool) { return access(tool.path, X_OK) == 0; }

bool HaveAllTools() { return HaveTool(kLhasa) && HaveTool(kBsdtar) && HaveTool(kSevenZip); }

int RunTool(const quarlo_test::ScratchBoard& board, const Tool& tool, std::vector<std::string> args,
            const std::string& cwd, std::string* output) {
  quarlo_test::RunOptions options;
  options.args = std::move(args);
  options.cwd = cwd;
  options.timeout_seconds = 300;
  quarlo_test::RunResult r = board.Run(tool.path, options);
  *output = r.out + r.err;
  return r.exit_code;
}

namespace {

// The counts are compared first because the loop looks only for expected names and would pass over
// an extra file.
std::string CompareExtracted(const quarlo_test::ScratchBoard& board, const std::string& dir,
                             const std::vector<std::pair<std::string, std::string>>& expected,
                             const char* tool) {
  std::vector<std::string> names = board.List(dir);
  if (names.size() != expected.size()) {
    return std::string(tool) + " extracted " + std::to_string(names.size()) + " files, not " +
           std::to_string(expected.size());
  }
  for (const auto& [name, bytes] : expected) {
    std::string found;
    for (const std::string& n : names) {
      // Keeps the name as the tool spelled it, since the read below needs that spelling and not
      // the expected one.
      if (strcasecmp(n.c_str(), name.c_str()) == 0) found = n;
    }
    if (found.empty()) return std::string(tool) + " did not extract " + name;
    if (board.Read(dir + "/" + found) != bytes) return std::string(tool) + ": " + name + " differs";
  }
  return "";
}

}  // namespace

std::string CheckWithTools(const quarlo_test::ScratchBoard& board, const std::string& archive,
                           const std::vector<std::pair<std::string, std::string>>& expected) {
  std::string full = board.Path(archive);
  std::string out;
  if (RunTool(board, kLhasa, {"t", full}, "", &out) != 0) return "lhasa t: " + out;
  board.MakeDir("by-lhasa");
  if (RunTool(board, kLhasa, {"x", full}, "by-lhasa", &out) != 0) return "lhasa x: " + out;
  if (std::string e = CompareExtracted(board, "by-lhasa", expected, "lhasa"); !e.empty()) return e;
  board.MakeDir("by-bsdtar");
  if (RunTool(board, kBsdtar, {"-xf", full}, "by-bsdtar", &out) != 0) return "bsdtar -xf: " + out;
  if (std::string e = CompareExtracted(board, "by-bsdtar", expected, "bsdtar"); !e.empty())
    return e;
  if (RunTool(board, kSevenZip, {"t", "-bd", full}, "", &out) != 0) return "7z t: " + out;
  // A zero exit code is not enough here: the success message must appear as well.
  if (out.find("Everything is Ok") == std::string::npos) return "7z t: " + out;
  return "";
}

}  // namespace lzh_test
