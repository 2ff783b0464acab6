/*
 * Runs one DOS command in a headless DOSBox and brings back its output and errorlevel. RunInDosBox
 * writes a configuration, optional input and a batch file into the board's TOOLS folder, mounts
 * that as D and the board root as C, and starts the batch. Since the emulator does not hand over
 * the errorlevel, the batch stores it in EL.TXT, which is read afterwards.
 */
#include "dosbox.h"

#include <unistd.h>

namespace sfx_test {

namespace {

// Fast and quiet: the dynamic core at full speed, no sound devices, no
// window (SDL's dummy driver).
constexpr char kConfig[] =
    "[sdl]\nfullscreen=false\noutput=surface\n"
    "[cpu]\ncore=dynamic\ncycles=max\n"
    "[mixer]\nnosound=true\n"
    "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
    "[sblaster]\nsbtype=none\n"
    "[gus]\ngus=false\n"
    "[midi]\nmpu401=none\n"
    "[render]\nframeskip=10\n";

}  // namespace

std::string DosBox() {
  for (const char* path : {"/usr/bin/dosbox", "/usr/games/dosbox"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return "";
}

DosRun RunInDosBox(const quarlo_test::ScratchBoard& board, const std::string& dos_cwd,
                   const std::string& command, const std::string& input) {
  const std::string tools = kTools;
  board.MakeDir(tools);
  board.Write(tools + "/DOSBOX.CON", kConfig);
  std::string run = command + " > D:\\OUT.TXT";
  if (!input.empty()) {
    board.Write(tools + "/IN.TXT", input);
    run += " < D:\\IN.TXT";
  }
  // DOS keeps a current directory per drive and CD does not switch drives, so "C:\WORK" becomes
  // two commands, "C:" and "CD \WORK". dos_cwd must therefore begin with a drive letter and colon.
  std::string batch = "@ECHO OFF\r\n" + dos_cwd.substr(0, 2) + "\r\nCD " + dos_cwd.substr(2) +
                      "\r\n" + run + "\r\n";
  // IF ERRORLEVEL n holds for n and anything above, so the highest is tested first. A program that
  // ends with 2 fails the test for 3 and jumps to L2; one that ends above 3 is reported as 3.
  for (int level = 3; level >= 1; --level) {
    batch += "IF ERRORLEVEL " + std::to_string(level) + " GOTO L" + std::to_string(level) + "\r\n";
  }
  batch += "ECHO 0> D:\\EL.TXT\r\nGOTO END\r\n";
  for (int level = 1; level <= 3; ++level) {
    batch += ":L" + std::to_string(level) + "\r\nECHO " + std::to_string(level) +
             "> D:\\EL.TXT\r\nGOTO END\r\n";
  }
  batch += ":END\r\nEXIT\r\n";
  board.Write(tools + "/RUN.BAT", batch);
  // A file left by an earlier run would pass for this one's result if the program never got to
  // run.
  if (board.Exists(tools + "/EL.TXT")) unlink(board.Path(tools + "/EL.TXT").c_str());

  quarlo_test::RunOptions options;
  options.args = {"-conf",
                  board.Path(tools + "/DOSBOX.CON"),
                  "-noconsole",
                  "-c",
                  "mount c \"" + board.root() + "\"",
                  "-c",
                  "mount d \"" + board.Path(tools) + "\"",
                  "-c",
                  "D:\\RUN.BAT",
                  "-c",
                  "exit"};
  options.env = {
      {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", board.Path(tools)}};
  options.timeout_seconds = 600;
  quarlo_test::RunResult r = board.Run(DosBox(), options);
  DosRun result;
  result.log = r.out + r.err + (r.timed_out ? "\n(DOSBox timed out)" : "");
  result.out = board.Read(tools + "/OUT.TXT");
  std::string level = board.Exists(tools + "/EL.TXT") ? board.Read(tools + "/EL.TXT") : "";
  if (!level.empty() && level[0] >= '0' && level[0] <= '3') result.errorlevel = level[0] - '0';
  return result;
}

}  // namespace sfx_test
