// A scratch board for end-to-end tests: a temporary directory mapped as
// drive C, with COMMAND.COM linked at its root, and a way to run the built
// programs on it with a scripted caller on standard input.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quarlo_test {

// The build tree that holds the programs (build/quarlo, build/libexec/...).
std::string BuildDir();
// The real DOS archives beside the checkout; empty when they are absent.
std::string LegacyDir();

enum class Output {
  kPipe,     // captured into RunResult::out
  kFile,     // a regular file on the board, read back into RunResult::out
  kDevFull,  // /dev/full: every write fails
  kClosed,   // descriptor 1 closed
};

// As the value in RunOptions::env: the variable is left out.
inline const std::string kUnset = "\x01unset";

struct RunOptions {
  std::vector<std::string> args;
  std::string input;  // the caller's bytes; standard input ends after them
  std::string cwd;    // below the board root; empty for the root
  std::vector<std::pair<std::string, std::string>> env;  // added or replaced
  Output output = Output::kPipe;
  int timeout_seconds = 30;
  int signal_after_input = 0;    // a signal sent once the input is written
  size_t max_output = 64 << 20;  // more output than this ends the program
};

struct RunResult {
  std::string out;
  std::string err;
  int exit_code = -1;  // -1 when killed by a signal
  int term_signal = 0;
  bool timed_out = false;
  bool output_overflow = false;  // killed for writing more than max_output
};

// Seconds on a clock that only goes forward, for a test's waits.
double Now();

class ScratchBoard {
 public:
  ScratchBoard();
  ~ScratchBoard();
  ScratchBoard(const ScratchBoard&) = delete;
  ScratchBoard& operator=(const ScratchBoard&) = delete;

  const std::string& root() const { return root_; }
  std::string Path(const std::string& rel) const;
  void Write(const std::string& rel, const std::string& bytes) const;
  std::string Read(const std::string& rel) const;
  bool Exists(const std::string& rel) const;
  void MakeDir(const std::string& rel) const;
  std::vector<std::string> List(const std::string& rel) const;  // sorted names

  // Runs `program` (a host path) with the board as drive C
  // (QUARLO_DRIVE_C), PATH=/usr/bin:/bin and nothing else of the test's
  // environment.
  RunResult Run(const std::string& program, const RunOptions& options) const;
  // The environment Run gives a program: PATH, QUARLO_DRIVE_C and options.env.
  std::vector<std::string> Environment(const RunOptions& options) const;
  RunResult RunDoor(const RunOptions& options) const;  // build/quarlo
  // The interpreter with one tail, as the door starts it.
  RunResult RunCommand(const std::string& tail, RunOptions options) const;

 private:
  std::string root_;
};

// Reads a whole host file; empty when it cannot be read.
std::string ReadHostFile(const std::string& path);

}  // namespace quarlo_test
