// quarlo: the door. The board starts it for one caller, with the caller's
// line on standard input and output.
#include <cstdio>
#include <string>

#include "door/menu_loop.h"
#include "dos/posix_platform.h"

int main(int argc, char** argv) {
  static dos::PosixPlatform platform;
  std::string error;
  if (!platform.Start(argc, argv, &error)) {
    std::fprintf(stderr, "quarlo: %s\n", error.c_str());
    return 2;
  }
  dos::SetPlatform(&platform);
  platform.TakeTerminal();
  RunDoor();
}
