// A caller on a live line, for the tests of hang-ups, signals, echo and
// editing.
//
// The program runs on a scratch board in a session of its own, with its
// standard input and output on one line: a pty that is its controlling
// terminal, set up as a board sets up a node (cooked: canonical input,
// echo, erase ^?, CR LF made of LF), or one end of a socket, as a telnet
// listener hands a connection on. The test types, waits for text, hangs up
// and signals as a caller and a board do, and sees every byte on the line.
// Waits are long (a loaded machine); they check that nothing hangs, not how
// fast it goes.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

#include "support/scratch_board.h"

namespace quarlo_test {

enum class LineKind {
  kPty,         // the program's controlling terminal: a hang-up also sends SIGHUP
  kPtyUnowned,  // a pty that is not (a board that opens it so): no SIGHUP
  kSocket,
};

const char* LineName(LineKind kind);

// Whether process `pid` has a file open below `dir` (a path ending in a
// slash), named or not yet: a program caught at work.
bool WritesInto(pid_t pid, const std::string& dir);

class LiveCaller {
 public:
  static constexpr int kPatience = 60;  // seconds

  // Starts `program` (the door when empty) as ScratchBoard::Run does, with
  // the options' arguments, environment and directory; options.input is
  // typed at once.
  LiveCaller(const ScratchBoard& board, LineKind kind, const RunOptions& options,
             const std::string& program = "");
  // Kills whatever of the program's session is left.
  ~LiveCaller();
  LiveCaller(const LiveCaller&) = delete;
  LiveCaller& operator=(const LiveCaller&) = delete;

  // Waits until `text` appears on the line after what earlier waits found.
  bool WaitFor(const std::string& text, int timeout_seconds = kPatience);
  void Type(const std::string& keys);
  // The caller's end of the line closes: the pty's master, or the socket.
  void HangUp();
  // The caller reads nothing more: the line fills and the program's writes
  // wait.
  void StopReading();
  // The caller's side of a socket shuts down its reading: the program's
  // writes fail while its input stays open.
  void RefuseOutput();
  // A signal to the program alone, as a board sends it.
  void Signal(int signal_number);
  // Ends the call as a board does: the hang-up (the caller's end of the line
  // closes, or, with `close_line` false, SIGHUP with the line left open),
  // then SIGTERM five seconds later and SIGKILL to the session five seconds
  // after that, each only while something of the program's session still
  // runs. Returns the seconds from the hang-up until nothing does.
  double EndAsABoardDoes(bool close_line);
  // Waits for the program's end (SIGKILL to its session after the timeout).
  RunResult Finish(int timeout_seconds = kPatience);
  // The processes (zombies aside) still in the program's session once they
  // had up to `timeout_seconds` to go, as "pid (name)".
  std::vector<std::string> Leftovers(int timeout_seconds = 10) const;
  // The processes of the program's session named `name` (as /proc shows
  // it: "pak", "quarlo-command"), zombies aside.
  std::vector<pid_t> Running(const std::string& name) const;

  // Everything the line carried to the caller so far.
  const std::string& screen() const { return screen_; }
  pid_t pid() const { return pid_; }
  // The pty's settings now (a pty whose master is still open).
  struct termios Settings() const;

 private:
  // Reads what the line has, waiting at most `wait_ms` for the first byte.
  void Pump(int wait_ms);
  // Notes the program's end when it has ended (or, with `wait`, once it has).
  void Reap(bool wait);

  LineKind kind_;
  pid_t pid_ = -1;
  int line_ = -1;          // the caller's end
  bool line_open_ = true;  // it still carries the program's output
  int err_ = -1;           // the program's standard error
  std::string screen_;
  std::string err_text_;
  size_t searched_ = 0;
  bool finished_ = false;
  RunResult result_;
};

}  // namespace quarlo_test
