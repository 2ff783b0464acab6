/*
 * Thin wrappers over fork, _exit, execv and waitpid.
 */
#include "dos/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace dos {

int StartChild() { return static_cast<int>(fork()); }

void EndChild(int status) { _exit(status); }

void ReplaceWithProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // The pointers borrow the strings' own storage, so `arguments` must stay unchanged until execv.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
}

int WaitForChild(int child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    // A signal that interrupts the wait says nothing about the child.
    if (errno != EINTR) return 1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace dos
