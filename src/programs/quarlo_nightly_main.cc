// quarlo-nightly: the board's nightly event for the door; see
// docs/sysop-guide.md.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos/host_files.h"
#include "nightly/nightly.h"

int main(int argc, char** argv) {
  if (argc == 2 &&
      (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
    // The comparison above let through just two strings, so index 2 exists and tells them apart:
    // 'v' in "--version", 'h' in "--help".
    if (argv[1][2] == 'v') {
      std::printf("quarlo-nightly %s\n", QUARLO_VERSION);
    } else {
      std::printf(
          "Usage: quarlo-nightly [START_DIR...]\n"
          "Runs KILLARCS.BAT in each door directory (the current one by default) through\n"
          "the board's C:\\COMMAND.COM, under the locks the doors take, logs what was\n"
          "deleted and empties the list. The drive variables (QUARLO_DRIVE_C, ...) are\n"
          "the doors' own.\n");
    }
    return 0;
  }
  std::vector<std::string> directories(argv + 1, argv + argc);
  std::string self = dos::Host().SelfExecutable();
  // The slash is kept: "/usr/bin/quarlo-nightly" gives "/usr/bin/quarlo-command". Without a slash,
  // rfind returns npos, npos + 1 wraps to 0, and the bare name "quarlo-command" is left.
  std::string beside = self.substr(0, self.rfind('/') + 1) + "quarlo-command";
  return nightly::RunNightlyEvent(directories, beside);
}
