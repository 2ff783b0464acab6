/*
 * Turns ZIPs into self-extracting programs on a scratch board and builds two archives that break
 * the format's rules. A program is made in the board's tools folder in one of two ways: the built
 * ZIP2EXE is run on the ZIP, or the stub's bytes are written with the ZIP right behind them. The
 * second way runs no tool, so it also takes archives that ZIP2EXE refuses.
 */
#include "sfx_test_util.h"

#include <unistd.h>

#include "dosbox.h"
#include "zip/zip_format.h"
#include "zip_builder.h"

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

std::string ZeroByteDirectoryZip() {
  std::string zip = zip_test::BuildZip({zip_test::TestMember::Stored("A.TXT", "alpha"),
                                        zip_test::TestMember::Stored("B.TXT", "beta"),
                                        zip_test::TestMember::Stored("C.TXT", "gamma")});
  // The directory: 0 bytes, where the end record lies.
  const size_t end = zip.size() - zip::kEndOfCentralDirSize;
  // In the end record the directory's size lies at byte 12 and its offset at byte 16, four bytes
  // each, lowest first. The member counts before them stay at three.
  for (int i = 0; i < 4; ++i) {
    zip[end + 12 + i] = 0;
    zip[end + 16 + i] = static_cast<char>(end >> (8 * i));
  }
  return zip;
}

std::string OneHeaderManyRecordsZip() {
  zip_test::TestMember bomb = zip_test::TestMember::Stored("BOMB.TXT", std::string(5000, 'b'));
  std::vector<zip_test::TestMember> members = {bomb};
  for (int i = 0; i < 40; ++i) {
    zip_test::TestMember again = bomb;
    again.name = "BOMB" + std::to_string(i) + ".TXT";
    // The first member's local header lies at offset 0, and the 40 copies' directory records,
    // BOMB0.TXT to BOMB39.TXT, name that same offset.
    again.local_header_at = 0;
    members.push_back(again);
  }
  return zip_test::BuildZip(members);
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
