/*
 * Builds archive members in a forced method and runs an external reader over the result. A member
 * is planned over its whole length, its plan is switched to the wanted method, and header and data
 * are then written from that same plan. The reader's output is drained through a pipe before its
 * exit status is collected.
 */
#include "arc_fuzz_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "arc/arc_writer.h"
#include "archive/input_source.h"

extern char** environ;

namespace arc_fuzz {

namespace {

constexpr archive::DosStamp kStamp{(32 << 9) | (9 << 5) | 19, (14 << 11) | (21 << 5) | 3};

}  // namespace

void Require(bool holds) {
  if (!holds) std::abort();
}

void AddInMethod(const std::string& file, const char* name, uint8_t method,
                 arc::MemberEncoder* encoder, archive::ByteOutput* out) {
  archive::MemorySource source(file.data(), file.size());
  arc::MemberPlan plan;
  // No method stops early: each is written whatever its length.
  Require(encoder->Plan(&source, UINT64_MAX, nullptr, &plan) == archive::Status::kOk);
  // Both fields must change before the header is built, since the header and Write take them from
  // the plan.
  plan.method = method;
  plan.packed_size = plan.size_of[method];
  arc::MemberHeader header{name,   method,   static_cast<uint32_t>(plan.packed_size),
                           kStamp, plan.crc, static_cast<uint32_t>(plan.original_size)};
  uint8_t bytes[arc::kHeaderSize];
  arc::EncodeHeader(header, bytes);
  out->Put(bytes, sizeof bytes);
  Require(encoder->Write(&source, plan, out) == archive::Status::kOk);
}

bool RunReader(const std::vector<std::string>& args, std::string* out) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // The pointers borrow from args, which must stay unchanged until the spawn.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process holds the write end open, the read loop would never see end of file.
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    return false;
  }
  char buffer[65536];
  ssize_t n;
  // libFuzzer's timer signal interrupts reads: an interrupted read is no end.
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    // Appends, so earlier contents of *out stay in front.
    if (n > 0) out->append(buffer, static_cast<size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // A reader killed by a signal counts as failed too.
  return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace arc_fuzz
