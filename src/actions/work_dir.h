// The private work directory \_$LHTMP at the root of the current drive, in
// which the conversions unpack and repack files.
//
// One conversion at a time may use a drive's work directory: the door waits
// for the drive's work lock before anything of a conversion is made, and
// RemoveWorkDir gives it back (so does the end of the process), so that
// doors on several nodes take turns instead of emptying each other's files.
// A work directory found while this door holds the lock is one no door
// works in: left by a door that was killed, it is stale.
//
// From MakeWorkDir (or EnterWorkDir of one found there) to RemoveWorkDir the
// platform removes the directory on every way out of the door, so that a
// call cut short leaves nothing for the next caller's conversion to meet.
#pragma once

// Waits for the drive's work lock, once per conversion. A caller who hangs
// up during the wait ends the door as Q does, with nothing made.
void WaitForWorkLock();

// Failures go to PendingError; the caller checks. MakeWorkDir waits for the
// lock first when it is not held yet.
void MakeWorkDir();
void EnterWorkDir();
void LeaveWorkDir();
// When the directory will not go (a file the commands left in it), the door
// empties it itself, with no program started, and tries again.
void RemoveWorkDir();

// Empties and removes a stale work directory with the platform's own calls
// (a link of that name is refused); the result is in PendingError.
void ClearStaleWorkDir();

// Deletes every file of the current directory, the work directory. The full
// form first makes sure there is a file to delete, so that DEL does not
// complain to the caller.
enum class ClearForm { kFull, kShort };
void ClearWorkDir(ClearForm form);

// Whether the current directory, the work directory, holds any file.
bool WorkDirHoldsFiles();
