#include "e2e/door_e2e.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <sstream>

namespace quarlo_test {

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

RunResult DoorBoard::Door(const std::vector<std::string>& args, const std::string& input,
                          RunOptions options) const {
  options.args = args;
  options.input = input;
  return RunDoor(options);
}

const std::string kNamePrompt = "          Enter the filename (No Extension) > ";
const std::string kFoundInFirstArea = "\r\n          Now searching for the file\r\n";

EchoBoard::EchoBoard(const std::string& also) : DoorBoard(0, 10) {
  std::remove(Path("COMMAND.COM").c_str());
  Write("COMMAND.COM",
        "#!/bin/sh\n"
        "printf '<%s>\\r\\n' \"$1\"\n"
        "lines=$(cat \"$QUARLO_DRIVE_C/KILLARCS.BAT\" 2>/dev/null | wc -l)\n"
        "printf '%s|%s|%s\\n' \"$(pwd)\" \"$lines\" \"$1\" >>\"$QUARLO_DRIVE_C/commands.log\"\n" +
            also + "\n");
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

int Count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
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
