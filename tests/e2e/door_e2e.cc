/*
 * Builds the scratch boards and expected screen texts that the door's end-to-end tests run
 * against. A board's constructor lays down the drop file; EchoBoard then replaces the command
 * interpreter with a shell script that logs each command and can play the programs' files. A test
 * runs the door, then reads the log back through the same board. The free functions at the end
 * work on records, text and paths.
 */
#include "e2e/door_e2e.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <sstream>

namespace quarlo_test {

// Tests look for this text inside the door's raw output, so each blank and CR LF counts. It ends
// right after the prompt, with no line end.
const std::string kPlainMenu =
    "\r\n"
    "                  -= Quarlo =-\r\n"
    "   ZIP/LZH/PAK/ARC Conversion and Viewing Door\r\n"
    "                 Version 3.10\r\n"
    "\r\n"
    "  Support: RBBS-PC  : (1:105/710) (555)014-2737\r\n"
    "           QuickBBS : (1:105/711) (555)014-2738\r\n"
    "\r\n"
    "\r\n"
    "   VIEW LZH file                     CONVERT\r\n"
    "   ----                              -------\r\n"
    "(D)isplay a file inside a ZIP    (E) Self Extracting\r\n"
    "(F)ile Listing                   (L) LHARC file\r\n"
    "(V)iew a ZIP                     (P) PAK file\r\n"
    "                                 (S) SEA style ARC\r\n"
    "\r\n"
    "                (Q)uit back to BBS\r\n"
    "\r\n"
    " Choice: ";

const std::string kUsageText =
    "No parameters Specified.  Format is:\r\n"
    "\r\n"
    "QUARLO /q              for QuickBBS\r\n"
    "   or\r\n"
    "QUARLO /r              for RBBS-PC\r\n"
    "\r\n"
    "QUARLO will continue in NON-GRAPHICS MODE\r\n"
    "\r\n";

// Mode and level go in unchecked as text, so a test can pass malformed ones. With "0" and "10",
// lines ten to twelve read 0, 10 and 30.
std::string DropFileWith(const std::string& mode, const std::string& level,
                         const std::string& line_end) {
  const char* lines[] = {"MY BOARD", "JOHN", "SYSOP", "COM1", "2400 BAUD,N,8,1",
                         "0",        "JANE", "DOE",   "PARIS"};
  std::string text;
  for (const char* line : lines) text += std::string(line) + line_end;
  return text + mode + line_end + level + line_end + "30" + line_end;
}

DoorBoard::DoorBoard(int mode, int level) {
  Write("DORINFO1.DEF", DropFileWith(std::to_string(mode), std::to_string(level)));
}

// Whatever `options` held as args and input is overwritten; its other settings, such as the
// environment, reach the door.
RunResult DoorBoard::Door(const std::vector<std::string>& args, const std::string& input,
                          RunOptions options) const {
  options.args = args;
  options.input = input;
  return RunDoor(options);
}

const std::string kNamePrompt = "          Enter the filename (No Extension) > ";
const std::string kFoundInFirstArea = "\r\n          Now searching for the file\r\n";

namespace {

// The files the programs make, played on the stand-in's tail in $1 (DOS
// paths of drive C made host paths): PKUNZIP unpacks one member.
const char kProgramsMakeFiles[] =
    "host() { printf '%s' \"$QUARLO_DRIVE_C$(printf '%s' \"${1#C:}\" | tr '\\\\' /)\"; }\n"
    "set -f; set -- $1\n"
    "case \"$2 $3\" in\n"
    "  'PAK A'|'LHARC a') eval \"last=\\${$#}\"; echo packed >\"$(host \"$last\")\";;\n"
    "  'PKUNZIP -o') echo member >MEMBER.TXT;;\n"
    "  ZIP2EXE*) echo MZ >\"${3##*\\\\}.EXE\";;\n"
    "  COPY*) cp \"$3\" \"$(host \"$4\")\" 2>/dev/null;;\n"
    "  DEL*) case \"$3\" in *.EXE) rm -f \"$3\";; esac;;\n"
    "esac\n";

}  // namespace

EchoBoard::EchoBoard(const std::string& also, bool programs_make_files) : DoorBoard(0, 10) {
  std::remove(Path("COMMAND.COM").c_str());
  // The cleanup list is counted before `also` and the played programs run, so the log shows its
  // state as the command began; a missing list counts as 0. `also` must come before the played
  // part, which splits $1 into words.
  Write("COMMAND.COM",
        "#!/bin/sh\n"
        "printf '<%s>\\r\\n' \"$1\"\n"
        "lines=$(cat \"$QUARLO_DRIVE_C/KILLARCS.BAT\" 2>/dev/null | wc -l)\n"
        "printf '%s|%s|%s\\n' \"$(pwd)\" \"$lines\" \"$1\" >>\"$QUARLO_DRIVE_C/commands.log\"\n" +
            also + "\n" + (programs_make_files ? kProgramsMakeFiles : ""));
  chmod(Path("COMMAND.COM").c_str(), 0755);
  Write("VEDEZIDA.CTL", "C:\\FILES\\GAMES 0 Games\r\n");
  Write("FILES/GAMES/GAMES.ZIP", "PK");
}

std::vector<std::string> EchoBoard::Commands() const {
  std::istringstream log(Read("commands.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  return lines;
}

// Call this after the file's last change, since size and modification time are taken now. A failed
// stat ends only this function, and the calling test goes on.
void RecordAsMade(const ScratchBoard& board, const std::string& rel, const std::string& dos_path,
                  const std::string& list_dir) {
  struct stat st;
  ASSERT_EQ(stat(board.Path(rel).c_str(), &st), 0) << rel;
  const std::string record = (list_dir.empty() ? "" : list_dir + "/") + ".KILLARCS.MADE";
  const std::string old = board.Exists(record) ? board.Read(record) : "";
  // Earlier entries are kept. A 7-byte file modified at 2 s and 5 ns gives "7 2000000005 " and the
  // DOS path.
  board.Write(record, old + std::to_string(st.st_size) + " " +
                          std::to_string(st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec) +
                          " " + dos_path + "\r\n");
}

// Matches don't overlap: "aa" occurs once in "aaa". `needle` must not be empty, or the search
// would never advance.
int Count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // Stepping over the inserted text keeps it from being replaced again: turning "\n" into "\r\n"
  // in "a\nb" resumes at the b. `from` must not be empty.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

}  // namespace quarlo_test
