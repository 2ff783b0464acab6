// quarlo: the door. The board starts it for one caller, with the caller's
// line on standard input and output. The sysop's own options (--help,
// --version, --check) stand alone on the command line, where no board puts
// them; every other command line is the door's.
#include <cstdio>
#include <cstring>
#include <string>

#include "door/menu_loop.h"
#include "door/set_up_check.h"
#include "dos/posix_platform.h"
#include "dos/program_start.h"

namespace {

// Written with fputs and not as a printf format, so a percent sign in this text would need no
// doubling.
constexpr const char* kHelp =
    "Usage: quarlo /q | /r           (started by the board, the caller on stdin/stdout)\n"
    "       quarlo --check           (by the sysop, in the door's directory)\n"
    "       quarlo --help | --version\n"
    "\n"
    "A ZIP viewing and conversion door. It reads DORINFO1.DEF and VEDEZIDA.CTL\n"
    "in the directory it is started in and appends to KILLARCS.BAT there.\n"
    "\n"
    "  /q, /Q     the board is QuickBBS: graphics 1 shows the ANSI menu, F lists an area\n"
    "  /r, /R     the board is RBBS-PC\n"
    "  --check    checks the drive map, the drop file, VEDEZIDA.CTL, each area's\n"
    "             FILES.BBS, C:\\COMMAND.COM and the archivers, and what the user it\n"
    "             runs as may write; exit status 1 when something would stop the door\n"
    "\n"
    "Environment:\n"
    "  QUARLO_DRIVE_C=DIR, QUARLO_DRIVE_D=DIR, ...   the host directory of each drive\n"
    "                         (none set: drive C is the start directory)\n"
    "  QUARLO_DROP_FILE=PATH  the drop file to read instead of DORINFO1.DEF\n"
    "  QUARLO_CLEAR_HOMES=1   a cursor home after each screen clear (xterm-type terminals)\n"
    "  QUARLO_CALLER_CHARSET=utf-8   send the caller UTF-8 instead of code page 437\n"
    "  QUARLO_TELNET=1|0      be (or never be) the caller's telnet server; unset: when\n"
    "                         a caller on a socket opens with telnet negotiation\n"
    "  QUARLO_IDLE_MINUTES=N  end the door after N minutes without a key (default 10, 0 off)\n"
    "  QUARLO_UNPACK_LIMIT_MB=N   a conversion unpacks at most N MB (default 128)\n"
    "  QUARLO_UNPACK_RATIO=N  ... and at most N times its ZIP's size (default 100; 1 MB at least)\n"
    "  QUARLO_LOG=FILE        append the sysop's lines to FILE (else standard error, or\n"
    "                         syslog when standard error is the caller's line)\n"
    "\n"
    "See quarlo(1) and the sysop guide (share/doc/quarlo/sysop-guide.md).\n";

// The match is exact and minds case: "--HELP" is not an option and goes on to the door's start.
bool Is(const char* arg, const char* option) { return std::strcmp(arg, option) == 0; }

}  // namespace

int main(int argc, char** argv) {
  // An option counts only when it is the sole argument: "quarlo --help /q" has argc 3 and starts
  // the door. Help and version are answered before the platform starts, so they need no working
  // drive map.
  if (argc == 2 && Is(argv[1], "--help")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && Is(argv[1], "--version")) {
    std::printf("quarlo %s\n", QUARLO_VERSION);
    return 0;
  }
  static dos::PosixPlatform platform;
  std::string error;
  const bool check = argc == 2 && Is(argv[1], "--check");
  // The check passes a count of 1, so that the platform is told of the program name alone and
  // "--check" does not count as a door parameter.
  if (!platform.Start(check ? 1 : argc, argv, &error)) {
    // A failed start is one of the check's findings, printed on standard output with status 1; for
    // the door it is a set-up error with status 2.
    if (check) {
      std::printf("problem  the drive map: %s\n", error.c_str());
      return 1;
    }
    dos::ReportSetUpError("quarlo", error);
    return 2;
  }
  // This must precede both the check and the door, since services such as TellSysop reach the
  // platform through CurrentPlatform.
  dos::SetPlatform(&platform);
  // The check leaves here, before TakeTerminal is called.
  if (check) return RunSetUpCheck(platform);
  platform.TakeTerminal();
  RunDoor();
}
