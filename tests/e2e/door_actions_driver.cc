// Drives the door's shared-file operations from a process of its own, so
// that tests can run several "nodes" against one board at once.
//
//   door_actions_driver append AREA_PATH NAME EXT COUNT
//   door_actions_driver hold-workdir MILLISECONDS LOG
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "actions/cleanup_list.h"
#include "actions/work_dir.h"
#include "door/door_state.h"
#include "dos/posix_platform.h"
#include "services/io_errors.h"
#include "services/process.h"

namespace {

void Log(const char* log, const std::string& line) {
  int fd = open(log, O_WRONLY | O_APPEND | O_CREAT, 0644);
  std::string text = line + "\n";
  if (write(fd, text.data(), text.size()) < 0) std::perror("log");
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  static dos::PosixPlatform platform;
  std::string error;
  if (!platform.Start(1, argv, &error)) {
    std::fprintf(stderr, "driver: %s\n", error.c_str());
    return 2;
  }
  dos::SetPlatform(&platform);
  StartServices();
  CurrentDir(0, Door.StartDir);
  if (argc == 6 && std::strcmp(argv[1], "append") == 0) {
    Door.AreaPath.Set(argv[2]);
    Door.ArchiveName.Set(argv[3]);
    for (int i = 0, n = std::atoi(argv[5]); i < n; ++i) AddCleanupEntry(argv[4]);
    StopDoor(0);
  }
  if (argc == 4 && std::strcmp(argv[1], "hold-workdir") == 0) {
    std::string me = std::to_string(getpid());
    MakeWorkDir();
    int made = TakeIoResult();
    Log(argv[3], "in " + me + " " + std::to_string(made));
    usleep(static_cast<useconds_t>(std::atoi(argv[2])) * 1000);
    Log(argv[3], "out " + me);
    RemoveWorkDir();
    StopDoor(TakeIoResult());
  }
  std::fprintf(stderr, "driver: unknown request\n");
  return 2;
}
