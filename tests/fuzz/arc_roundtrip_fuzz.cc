// The ARC writer on any file: the file added once as the writer chooses
// (the smallest method) and once in each method by force (stored, packed,
// squeezed, crunched, squashed), then extracted by nomarch, a reader we
// did not write, which must give back the file's bytes six times over.
// No ARC reader can be called in the process (libarchive reads none and
// our tests have none of their own), so the round trip runs nomarch as a
// program: slower, but the same check. It is started with posix_spawn,
// which does not copy the sanitizers' large mappings as fork would.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "arc/arc_writer.h"
#include "archive/byte_output.h"
#include "archive/input_source.h"
#include "archive/rewritable_output.h"
#include "support/scratch_board.h"

extern char** environ;

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

// The archive in memory; the writer goes back over it to fill in a
// header and to take back squashed data that lost.
using StringOutput = archive::MemoryOutput;

constexpr archive::DosStamp kStamp{(32 << 9) | (9 << 5) | 19, (14 << 11) | (21 << 5) | 3};

void AddInMethod(const std::string& file, const char* name, uint8_t method,
                 arc::MemberEncoder* encoder, archive::ByteOutput* out) {
  archive::MemorySource source(file.data(), file.size());
  arc::MemberPlan plan;
  // No method stops early: each is written whatever its length.
  Require(encoder->Plan(&source, UINT64_MAX, nullptr, &plan) == archive::Status::kOk);
  plan.method = method;
  plan.packed_size = plan.size_of[method];
  arc::MemberHeader header{name,   method,   static_cast<uint32_t>(plan.packed_size),
                           kStamp, plan.crc, static_cast<uint32_t>(plan.original_size)};
  uint8_t bytes[arc::kHeaderSize];
  arc::EncodeHeader(header, bytes);
  out->Put(bytes, sizeof bytes);
  Require(encoder->Write(&source, plan, out) == archive::Status::kOk);
}

// nomarch -p: every member's bytes on standard output, in archive order.
bool ExtractWithNomarch(const std::string& archive, std::string* out) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);
  const char* argv[] = {"nomarch", "-p", archive.c_str(), nullptr};
  pid_t pid;
  int spawned =
      posix_spawn(&pid, "/usr/bin/nomarch", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    return false;
  }
  char buffer[65536];
  ssize_t n;
  // libFuzzer's timer signal interrupts reads: an interrupted read is no end.
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) out->append(buffer, static_cast<size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quarlo_test::ScratchBoard board;
  std::string file(reinterpret_cast<const char*>(data), size);

  StringOutput out;
  arc::ArcWriter writer(&out);
  archive::MemorySource source(file.data(), file.size());
  arc::MemberPlan plan;
  Require(writer.Add(&source, file.size(), "CHOSEN.DAT", kStamp, &plan) == archive::Status::kOk);
  arc::MemberEncoder encoder;
  const struct {
    const char* name;
    uint8_t method;
  } kForced[] = {{"M2.DAT", arc::kStored},
                 {"M3.DAT", arc::kPacked},
                 {"M4.DAT", arc::kSqueezed},
                 {"M8.DAT", arc::kCrunched},
                 {"M9.DAT", arc::kSquashed}};
  for (const auto& forced : kForced) AddInMethod(file, forced.name, forced.method, &encoder, &out);
  writer.Finish();
  Require(out.Flush());

  board.Write("FUZZ.ARC", out.bytes());
  std::string extracted;
  Require(ExtractWithNomarch(board.Path("FUZZ.ARC"), &extracted));
  std::string expected;
  for (int i = 0; i < 6; ++i) expected += file;
  Require(extracted == expected);
  return 0;
}
