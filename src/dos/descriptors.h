// Descriptors as our programs move them around: kept above the standard
// handles, wired onto them for a pipeline stage, closed.
#pragma once

namespace dos {

// Handles 0 to 4 are DOS's standard ones: a file of ours must never take
// one of those numbers, or it would be read as the console or never closed.
constexpr int kFirstFileHandle = 5;

// Leaves `fd` as it is when it is at least `lowest`; otherwise replaces it
// by a copy at `lowest` or above and closes it. Returns 0, or the host
// error of the copy (`fd` is closed then too).
int MoveAtLeast(int* fd, int lowest);
// A copy of `fd` at `lowest` or above, closed on exec; -1 on failure.
int DuplicateAtLeast(int fd, int lowest);
// Makes `fd` the descriptor `target` and gives up its old number.
void MoveTo(int fd, int target);
// Only `target` takes `fd`'s place; `fd` stays open.
void CopyTo(int fd, int target);
void CloseDescriptor(int fd);
// A pipe whose ends close on exec; 0 or the host error.
int MakePipe(int ends[2]);
// A standard handle the program was started without is opened on the null
// device, so that no pipe or file it opens takes that number and is then
// mistaken for the caller.
void OpenMissingStandardHandles();

}  // namespace dos
