// DOS error numbers, and the one place where host errno values become them.
#pragma once

namespace dos {

enum DosError : int {
  kNoError = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidDrive = 15,
  kCurrentDirectory = 16,
  // Set by the text streams.
  kDiskWriteError = 101,
  kStreamNotBound = 102,
  kStreamNotOpen = 103,
  kStreamNotInput = 104,
  kStreamNotOutput = 105,
  kInvalidNumber = 106,
  // Device failures: 150 plus the critical-error code.
  kWriteProtected = 150,
  kDriveNotReady = 152,
  kWriteFault = 160,
  kReadFault = 161,
  kGeneralFailure = 162,
};

// What was being done when errno was set; the same errno means different
// things to different requests (EEXIST from mkdir, EPIPE from a write).
enum class Request {
  kOpen,
  kCreate,
  kRead,
  kWrite,
  kSeek,
  kClose,
  kMakeDir,
  kRemoveDir,
  kChangeDir
};

// The DOS error number for a host errno value met by `request`. Never 0:
// an errno this table does not know becomes a general failure.
int DosErrorFromErrno(int errno_value, Request request);

}  // namespace dos
