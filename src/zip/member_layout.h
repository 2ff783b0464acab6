// Members that share bytes. A directory may point any number of records at
// one member's data (or into it), so that a small archive unpacks to a
// thousand times its size. Every member's local header and data must lie
// outside every other member's; an archive where they do not is refused
// whole, before anything is decoded.
#pragma once

#include "archive/status.h"
#include "zip/zip_archive.h"

namespace zip {

// kOk when no two members of `archive` overlap, kOverlappingMembers when
// two do, kReadError when the file could not be read. Members past a
// damage in the directory are not looked at (the directory reader reports
// the damage). Needs no memory while the directory lists the members in
// the order they lie in the file, as every writer does; otherwise 16 bytes
// per member.
archive::Status CheckMembersApart(const ZipArchive& archive);

}  // namespace zip
