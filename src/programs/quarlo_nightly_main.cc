// quarlo-nightly: the board's nightly event for the door; see
// docs/sysop-guide.md.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "nightly/nightly.h"

int main(int argc, char** argv) {
  // Only a sole argument is taken as an option; with two or more, "--help" is passed on as a start
  // directory.
  if (argc == 2 &&
      (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
    // Only two strings reach this point, so the character after the dashes tells them apart: 'v'
    // or 'h'.
    if (argv[1][2] == 'v') {
      std::printf("quarlo-nightly %s\n", QUARLO_VERSION);
    } else {
      std::printf(
          "Usage: quarlo-nightly [START_DIR...]\n"
          "Carries out KILLARCS.BAT in each door directory (the current one by default)\n"
          "under the locks the doors take: deletes each file the door made, logs what\n"
          "each line did, and keeps the lines it could not carry out for the next night\n"
          "(exit status 1). Give it every drive variable the doors have (QUARLO_DRIVE_C,\n"
          "QUARLO_DRIVE_D, ...).\n");
    }
    return 0;
  }
  std::vector<std::string> directories(argv + 1, argv + argc);
  // The event's result, 0 or 1, becomes the exit status.
  return nightly::RunNightlyEvent(directories);
}
