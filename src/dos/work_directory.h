// A conversion's work directory outlives the call that made it unless the
// door removes it itself: a hang-up, the idle limit, SIGTERM or a stop in
// the middle of an unpack leaves it full of members, and the next caller's
// conversion meets it. So the platform keeps the host path of the one work
// directory this process works in, and every way out of the process (the
// exit, SIGTERM, a crash) empties and removes it with the host's own calls,
// no program started.
#pragma once

#include <sys/types.h>

namespace dos {

// The directory to remove on the way out (a host path); null forgets it.
// Async-signal-safe to read, so set it only outside the handlers.
void NoteWorkDirectory(const char* host_dir);

// Empties and removes the noted directory, if any, and forgets it; only
// async-signal-safe calls, and no longer than a fraction of a second, so
// that the end a board waits for stays well inside two seconds.
void RemoveWorkDirectoryNow();

// Empties the directory (its files, and what lies in directories below it)
// and, with `remove`, removes it. A name that is a link is removed, never
// followed; a directory that is itself a link is refused (ELOOP or
// ENOTDIR). 0, or the errno of what could not go.
int EmptyHostDirectory(const char* host_dir, bool remove);

// Whether the directory holds any entry but "." and "..".
bool HostDirectoryHoldsFiles(const char* host_dir);

}  // namespace dos
