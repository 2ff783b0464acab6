// Running a DOS program in DOSBox, headless, for the self-extractor's tests.
// The board's root is drive C and its TOOLS folder drive D: the program and
// the batch file that runs it live on D, so that the directory a program
// extracts into holds only what it wrote.
#pragma once

#include <string>

#include "support/scratch_board.h"

namespace sfx_test {

struct DosRun {
  std::string out;      // what the program wrote to standard output
  int errorlevel = -1;  // as IF ERRORLEVEL saw it; -1 when it never ran
  std::string log;      // DOSBox's own output, for failure messages
};

constexpr char kTools[] = "TOOLS";

// Where DOSBox is; empty when it is not installed.
std::string DosBox();

// Runs `command` (e.g. "D:\\GAMES.EXE -o") from the DOS directory `dos_cwd`
// (e.g. "C:\\WORK"), with `input` on its standard input when not empty. The errorlevel is written
// by ECHO after a GOTO on IF ERRORLEVEL, since DOS opens a redirection before it weighs the
// condition.
DosRun RunInDosBox(const quarlo_test::ScratchBoard& board, const std::string& dos_cwd,
                   const std::string& command, const std::string& input = "");

}  // namespace sfx_test
