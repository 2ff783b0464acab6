// The record locks that doors on several nodes take turns by: an fcntl
// open-file-description lock on the whole file, which NFS carries between
// machines and the end of a process always releases.
#pragma once

namespace dos {

// Held by a door from making its work directory to removing it, at the root
// of the drive the work directory is on.
inline constexpr const char* kWorkLockName = "\\_$LHTMP.LCK";

// Opens the host file (creating it empty when missing, never through a
// link) and waits until this process holds the only lock on it; a break
// ends the wait. Returns 0 with the descriptor in *handle, or a DOS error.
// Closing the descriptor releases the lock.
int LockHostFile(const char* host, int* handle);

// As LockHostFile, without waiting: 0 with the lock held; 5 with *busy set
// when another holds it; any other failure's DOS error.
int TryLockHostFile(const char* host, int* handle, bool* busy);

// Whether some other process holds a lock on the existing file (a look
// that takes none and creates nothing).
bool LockedElsewhere(const char* host);

}  // namespace dos
