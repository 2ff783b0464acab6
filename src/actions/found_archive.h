// The ZIP the caller chose, as every action names it.
#pragma once

#include "services/short_string.h"

// The found ZIP's full path without extension: AreaPath and ArchiveName.
void ArchiveBase(ShortString<255>& base);
