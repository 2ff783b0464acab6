// Runs a parsed command line: one stage in the interpreter itself (or, for
// an external program, in its place), several stages at the same time in
// processes of their own, each one's standard output the next one's input,
// with no temporary files.
//
// Everything that can be found wrong is found before anything runs: an
// unknown command ("Bad command or file name") or a redirection file that
// cannot be made ("File creation error") runs no stage at all. These
// messages go to the interpreter's own standard output, which is the
// caller, whatever the line redirects.
#pragma once

#include <string_view>
#include <vector>

#include "shell/builtins.h"
#include "shell/command_line.h"

namespace shell {

// Cuts `line` into *stages and answers true when there is something to run.
// Otherwise it answers false with *status the line's exit status: 0 for an
// empty line, 1 for a syntax error, which it has told the caller.
bool ParseForRun(std::string_view line, std::vector<Stage>* stages, int* status);

// Returns the exit status of the last stage, or 1 after an error of the
// line. For a single external command it does not return on success: the
// program takes the interpreter's place.
int RunPipeline(const std::vector<Stage>& stages, ShellContext context);

}  // namespace shell
