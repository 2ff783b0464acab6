// The error discipline that every stream, directory and drive operation
// shares, and the two ways in which the door stops.
//
// An operation that fails sets PendingError and returns. Only TakeIoResult
// clears it; CheckIo stops the door through ErrorStop when it is set, with a
// report that names the check ("Runtime error 106 at 0003:0011.").
#pragma once

#include <cstdint>

extern uint16_t PendingError;

// Records a failure of an operation (0 leaves PendingError as it is).
void SetIoError(int error);

// Returns only when no error is pending; the location names this check.
void CheckIo(uint16_t segment, uint16_t offset);
// The pending error number, which becomes 0.
int TakeIoResult();

// Both close the standard streams (delivering what is buffered), restore the
// break handling the door found, and end the process.
[[noreturn]] void StopDoor(int exit_code);
[[noreturn]] void ErrorStop(int error, uint16_t segment, uint16_t offset);
