// The error discipline that every stream, directory and drive operation
// shares, and the two ways in which the door stops.
//
// An operation that fails sets PendingError and returns. Only TakeIoResult
// clears it; CheckIo stops the door through ErrorStop when it is set, with a
// report that names the check ("Runtime error 106 at 0003:0011.").
#pragma once

#include <cstdint>
#include <string_view>

extern uint16_t PendingError;

// What an operation that failed was doing, for the sysop's line on standard
// error that matches each run-time error report.
enum class IoRequest : uint8_t {
  kUnknown,
  kOpen,
  kCreate,
  kAppend,
  kRead,
  kWrite,
  kClose,
  kReadNumber,
  kChangeDir,
  kMakeDir,
  kRemoveDir,
  kUseStream,  // a read, write or close of a stream not open for it
};

// Records a failure of an operation (0 leaves PendingError as it is), with
// what it was doing and the DOS name of its file or directory (empty for the
// caller's line). A subject that is a host path says so.
void SetIoError(int error, IoRequest request = IoRequest::kUnknown, std::string_view subject = {},
                bool subject_is_host_path = false);

// The meaning of a run-time error number in the sysop's words
// ("file not found"); "unknown error" for a number the door never sets.
const char* IoErrorMeaning(int error);

// Returns only when no error is pending; the location names this check.
void CheckIo(uint16_t segment, uint16_t offset);
// The pending error number, which becomes 0.
int TakeIoResult();

// The readers of the board's files serve the door and the sysop's set-up
// check alike. The door stops at a failed step (CheckIo); the check takes
// the failure, notes where it was, and reads on.
struct StepChecks {
  int error = 0;  // the first failure taken, 0 when none
  uint16_t segment = 0;
  uint16_t offset = 0;
};
// After a step: with no `checks` this is CheckIo and returns false;
// otherwise a pending failure is taken into `checks` (when it is the first)
// and true is returned.
bool StepFailed(StepChecks* checks, uint16_t segment, uint16_t offset);

// Both close the standard streams (delivering what is buffered), restore the
// break handling the door found, and end the process.
[[noreturn]] void StopDoor(int exit_code);
[[noreturn]] void ErrorStop(int error, uint16_t segment, uint16_t offset);
