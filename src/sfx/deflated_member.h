// A member Deflated again: its bytes decoded by the ZIP reader and packed
// by zlib as one raw Deflate stream, for a self-extracting program whose
// DOS stub lacks the member's method (Deflate64, BZip2, LZMA).
#pragma once

#include "archive/archive_file.h"
#include "archive/byte_output.h"
#include "archive/status.h"
#include "zip/zip_archive.h"

namespace sfx {

// Writes the Deflate stream of the member's bytes to `out`. kOk; or the
// member's own damage (CRC, length, data), its bytes so far Deflated all
// the same so that the program names the damage when it extracts the
// member; or a failure after which no program can be written: kReadError,
// kBadLocalHeader, kWriteError (`out` failed), kOutOfMemory (zlib).
archive::Status DeflateMember(archive::ArchiveFile& file, const zip::Entry& entry,
                              archive::ByteOutput* out);

// Whether the status DeflateMember gave leaves a member in the program.
bool MemberKept(archive::Status status);

}  // namespace sfx
