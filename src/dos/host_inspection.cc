/*
 * Classifies a host path with stat and access, and runs a program with fork and exec to collect
 * what it prints. The two jobs share no state. A failure shows only in the returned value, without
 * its errno.
 */
#include "dos/host_inspection.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "dos/signals.h"

namespace dos {

HostInspection InspectHost(const std::string& host_path) {
  HostInspection result;
  struct stat st;
  // stat follows links, so a link whose target is gone counts as missing, as does a path that
  // cannot be reached.
  if (stat(host_path.c_str(), &st) != 0) return result;
  if (S_ISDIR(st.st_mode)) {
    result.entry = HostEntry::kDirectory;
    result.readable = access(host_path.c_str(), R_OK | X_OK) == 0;
    result.writable = access(host_path.c_str(), W_OK | X_OK) == 0;
  } else if (S_ISREG(st.st_mode)) {
    result.entry = HostEntry::kFile;
    result.readable = access(host_path.c_str(), R_OK) == 0;
    result.executable = access(host_path.c_str(), X_OK) == 0;
    result.writable = access(host_path.c_str(), W_OK) == 0;
  } else {
    result.entry = HostEntry::kOther;
  }
  char resolved[PATH_MAX];
  if (realpath(host_path.c_str(), resolved) != nullptr) result.resolved = resolved;
  return result;
}

bool InspectingAsRoot() { return getuid() == 0; }

int RunForOutput(const std::string& program, const std::string& argument, std::string* output) {
  output->clear();
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return -1;
  }
  if (child == 0) {
    ResetSignalsForChild();
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                          nullptr};
    execv(program.c_str(), argv);
    _exit(127);
  }
  // While this copy of the write end stays open, read never reports the end and the loop below
  // would hang.
  close(pipe_fds[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n > 0) {
      // Past the cap, bytes are still read but dropped, so that the child does not block on a full
      // pipe.
      if (output->size() < 64 * 1024) output->append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status)) return -1;
  // The child exits with 127 when execv fails, so a program that itself ends with 127 also gives
  // -1.
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

}  // namespace dos
