// S, P and L put their cleanup line on the list before the work, and take
// it back when the work made no file. SIGTERM ends the door at once, and a
// stop can come between the two: so the platform keeps the line, the list
// and the file it names, and every way out of the process settles it as
// the door would have: the line taken back when the file was not made, the
// file recorded as made (made_record.h) when it was.
#pragma once

#include <cstdint>

namespace dos {

// The line (with its line end) this door appended to the list `list_host`
// for the file `target_host`, and what that file was before the work
// (`existed`, size, time). A null list forgets it. Set outside the handlers.
void NotePendingLine(const char* list_host, const char* line, int length, const char* target_host,
                     bool existed, int64_t size, int64_t modified);

// Settles the noted line, if any, and forgets it; only async-signal-safe
// calls, and a lock on the list waited for a fraction of a second at most.
void SettlePendingLineNow();

// Cuts the last copy of `line` (a whole line, with its line end, before any
// end-of-file mark) out of the open file. Async-signal-safe. 0 when it was
// cut; an errno, or ENOENT when the file holds no such line.
int CutLastLine(int fd, const char* line, int length);

}  // namespace dos
