// Renders the door's ANSI menu, as a caller's 80x25 terminal shows it, to a
// PNG: the picture in the README.
//
//   ansi_screenshot OUT.png [FONT.psf.gz]
#include <cstdio>
#include <string>

#include "e2e/door_e2e.h"
#include "terminal/terminal_screen.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ansi_screenshot OUT.png [FONT.psf.gz]\n");
    return 2;
  }
  const std::string font = argc > 2 ? argv[2] : "/usr/share/consolefonts/Uni2-VGA16.psf.gz";
  quarlo_test::DoorBoard board(2, 10);
  quarlo_test::RunResult r = board.Door({"/q"}, "q\r\n");
  quarlo_test::TerminalScreen screen;
  screen.Feed(r.out);
  if (!screen.WritePng(font, argv[1])) {
    std::fprintf(stderr, "ansi_screenshot: cannot render with %s into %s\n", font.c_str(), argv[1]);
    return 1;
  }
  return 0;
}
