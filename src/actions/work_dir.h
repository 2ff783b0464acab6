// The private work directory \_$LHTMP at the root of the current drive, in
// which the conversions unpack and repack files.
//
// One conversion at a time may use a drive's work directory: MakeWorkDir
// waits for the drive's work lock, and RemoveWorkDir gives it back (so does
// the end of the process), so that doors on several nodes take turns instead
// of emptying each other's files.
#pragma once

// Failures go to PendingError; the caller checks.
void MakeWorkDir();
void EnterWorkDir();
void LeaveWorkDir();
void RemoveWorkDir();

// Deletes every file of the current directory, the work directory. The full
// form first makes sure there is a file to delete, so that DEL does not
// complain to the caller.
enum class ClearForm { kFull, kShort };
void ClearWorkDir(ClearForm form);
