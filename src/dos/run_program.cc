#include "dos/run_program.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "dos/signals.h"

namespace dos {

void RunProgram(const char* host_program, const char* tail) {
  struct stat st;
  if (stat(host_program, &st) != 0 || !S_ISREG(st.st_mode)) return;
  char* const argv[] = {const_cast<char*>(host_program), const_cast<char*>(tail), nullptr};
  const pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    ResetSignalsForChild();
    execv(host_program, argv);
    _exit(127);
  }
  // A break while the program runs only sets the door's flag; the wait goes
  // on until the program has ended.
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace dos
