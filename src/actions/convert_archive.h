// Menu choices S, P and L: the found ZIP unpacked in the work directory and
// packed again beside it as an ARC, PAK or LZH archive of the same name. The
// cleanup line is written once the drive's work lock is held, before any
// directory is made, and taken back when the work made no archive.
#pragma once

void ConvertArchive();
