// What the door's end-to-end tests share: the screens as the caller sees
// them, and a scratch board with a drop file.
#pragma once

#include <string>
#include <vector>

#include "support/scratch_board.h"

namespace quarlo_test {

extern const std::string kPlainMenu;
extern const std::string kUsageText;

// The drop file a board writes: nine lines the door ignores, then the
// display mode and the security level.
std::string DropFileWith(const std::string& mode, const std::string& level,
                         const std::string& line_end = "\r\n");

// A board with a drop file for a caller of the given mode and level.
class DoorBoard : public ScratchBoard {
 public:
  explicit DoorBoard(int mode = 0, int level = 10);
  RunResult Door(const std::vector<std::string>& args, const std::string& input,
                 RunOptions options = {}) const;
};

// A board whose COMMAND.COM only echoes: it writes "<tail>" and a line end
// to the caller for each command, and logs to commands.log at the board's
// root the host directory it ran in, the number of lines KILLARCS.BAT held
// then, and the tail, so that a test sees the door's side exactly. One area,
// C:\FILES\GAMES\, holds GAMES.ZIP.
//
// Unless told that the programs make nothing, it plays the files they make:
// PKUNZIP unpacks a member, the archiver writes the archive its tail names,
// ZIP2EXE the program in the work directory, COPY copies it and DEL deletes
// it.
class EchoBoard : public DoorBoard {
 public:
  // `also`: shell lines the stand-in runs after logging, with the tail in $1
  // and the command's directory current, to play a program's side effects.
  explicit EchoBoard(const std::string& also = "", bool programs_make_files = true);
  // The "cwd|cleanup lines|tail" lines of commands.log, in order.
  std::vector<std::string> Commands() const;
};

extern const std::string kNamePrompt;
// What the search writes when it finds the archive in the first area.
extern const std::string kFoundInFirstArea;

// Records the file at `rel` (as it is now) as one the door made under the
// DOS path `dos_path`, in the record beside the cleanup list in `list_dir`
// (the board's root when empty), as a door records what it made.
void RecordAsMade(const ScratchBoard& board, const std::string& rel, const std::string& dos_path,
                  const std::string& list_dir = "");

// How often `needle` occurs in `haystack`.
int Count(const std::string& haystack, const std::string& needle);

// `text` with every `from` replaced by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// The path with every link followed, as the door names host paths; the
// path itself when it does not resolve.
std::string RealPath(const std::string& path);

}  // namespace quarlo_test
