// Extraction of members into the current directory (PKUNZIP, PKUNZIP -o).
//
// Member paths are dropped, as PKUNZIP does without -d, and what is left
// must be a plain name: never empty, ".", "..", or holding a NUL byte, so
// that nothing lands outside the current directory. A member is decoded
// into a new temporary file there (created exclusively, so it can be no
// link) and renamed over the name only once its CRC has checked out; the
// rename replaces an existing file or symbolic link of that name itself
// and never writes through it. A member that fails to decode is not kept:
// its temporary file is removed (also when a signal ends the program: see
// dos/temporary_file.h) and an existing file of the name is left as it was.
//
// A file that cannot be created or written (kWriteError: on a full disk
// every member after it would fail the same way) and a member that would
// pass the run's unpack limit (kUnpackLimit, archive/unpack_limit.h) end
// the extraction; the program stops there.
#pragma once

#include <string>

#include "archive/archive_file.h"
#include "archive/programs/unpack_limit.h"
#include "zip/zip_archive.h"

namespace zip {

// The name a member is extracted under: its last path component ("\" and
// "/" both separate, a drive "X:" is dropped). Empty when that is no safe
// file name.
std::string ExtractionName(const std::string& member_name);

// Extracts `entry` to `name` (from ExtractionName) in the current
// directory, replacing an existing file only when `replace`; what it
// writes is counted against `budget`. kOk when the member was written, or
// left alone on purpose as *note then says ("exists, not replaced");
// otherwise the fault, with *note saying it in words ("write error: No
// space left on device, not kept"). kNameRefused where only this name
// failed (a directory in the way, a rename the host refused). *note is
// empty when the member was written.
archive::Status ExtractHere(archive::ArchiveFile& file, const Entry& entry, const std::string& name,
                            bool replace, archive::UnpackBudget* budget, std::string* note);

// Whether a status from ExtractHere ends the extraction.
bool EndsExtraction(archive::Status status);

}  // namespace zip
