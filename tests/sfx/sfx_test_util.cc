#include "sfx_test_util.h"

#include <unistd.h>

#include "dosbox.h"

namespace sfx_test {

std::string Zip2Exe() { return quarlo_test::BuildDir() + "/libexec/zip2exe"; }

bool HaveTool(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

quarlo_test::RunResult MakeProgram(const quarlo_test::ScratchBoard& board, const std::string& base,
                                   const std::string& zip,
                                   std::vector<std::pair<std::string, std::string>> env) {
  board.MakeDir(kTools);
  board.Write(std::string(kTools) + "/" + base + ".ZIP", zip);
  quarlo_test::RunOptions options;
  options.args = {base};
  options.cwd = kTools;
  options.env = std::move(env);
  options.timeout_seconds = 120;
  return board.Run(Zip2Exe(), options);
}

std::string Stub() {
  return quarlo_test::ReadHostFile(quarlo_test::BuildDir() + "/libexec/sfxstub.exe");
}

void JoinProgram(const quarlo_test::ScratchBoard& board, const std::string& base,
                 const std::string& zip) {
  board.MakeDir(kTools);
  board.Write(std::string(kTools) + "/" + base + ".EXE", Stub() + zip);
}

quarlo_test::RunResult RunTool(const quarlo_test::ScratchBoard& board, const std::string& path,
                               std::vector<std::string> args, const std::string& cwd) {
  quarlo_test::RunOptions options;
  options.args = std::move(args);
  options.cwd = cwd;
  options.timeout_seconds = 300;
  return board.Run(path, options);
}

}  // namespace sfx_test
