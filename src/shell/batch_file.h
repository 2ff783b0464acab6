// Batch files: a command line that names a .BAT file runs its lines one by
// one, as COMMAND.COM runs plain command lines, so that the board's nightly
// event can run KILLARCS.BAT through the interpreter.
//
// One command a line. A line is shown before it runs unless ECHO OFF came
// before it or it begins with @; REM lines and empty lines do nothing. The
// file ends at its end or at a Ctrl-Z. There are no labels, GOTO, IF,
// parameters or variables: the lines the door writes need none.
#pragma once

#include <string_view>
#include <vector>

#include "shell/builtins.h"
#include "shell/command_line.h"

namespace shell {

// A line of one stage whose command word ends in .BAT (in any case), with
// no arguments and no redirection.
bool NamesBatchFile(const std::vector<Stage>& stages);

// Runs the batch file the stage names; the exit status of its last command,
// or 1 when the file cannot be read ("Bad command or file name").
int RunBatchFile(const Stage& stage, const ShellContext& context);

// Runs the lines of a batch file's text, each in a process of its own.
int RunBatchText(std::string_view text, const ShellContext& context);

}  // namespace shell
