// Menu choices S, P and L: the found ZIP unpacked in the work directory and
// packed again beside it as an ARC, PAK or LZH archive of the same name. The
// cleanup line is written first, before any directory is made.
#pragma once

void ConvertArchive();
