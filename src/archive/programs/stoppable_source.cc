/*
 * Checks both stop signals before each read, so a pending one surfaces as -1, a read failure.
 */
#include "archive/programs/stoppable_source.h"

#include "dos/signals.h"

namespace archive {

bool Interrupted() { return dos::BreakSignalled() || dos::HangupSignalled(); }

long StoppableSource::Read(uint8_t* buffer, size_t n) {
  return Interrupted() ? -1 : HostFileSource::Read(buffer, n);
}

}  // namespace archive
