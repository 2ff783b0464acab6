/*
 * Puts nothing between the two parts, so AreaPath must end in its own separator.
 */
#include "actions/found_archive.h"

#include "door/door_state.h"

void ArchiveBase(ShortString<255>& base) {
  base = Door.AreaPath;
  base.Append(Door.ArchiveName.view());
}
