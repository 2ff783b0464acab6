// Decoding one member: its local header found, its method's decoder run
// on its data, its length and CRC-32 checked against the directory.
#pragma once

#include "archive/archive_file.h"
#include "archive/sink.h"
#include "archive/status.h"
#include "zip/zip_archive.h"

namespace zip {

// Writes the member's bytes to `sink` as they are decoded. kEncrypted and
// kUnsupportedMethod come back before anything is written; any other
// failure may come after part of the member has reached the sink.
archive::Status ExtractMember(archive::ArchiveFile& file, const Entry& entry, archive::Sink& sink);

// Where the member's data starts: after its local header, which repeats
// the name and has an extra field of its own (whose length may differ
// from the directory's). kBadLocalHeader when there is no local header,
// kTruncated when the file ends before it (or begins after it).
archive::Status FindMemberData(archive::ArchiveFile& file, const Entry& entry,
                               uint64_t* data_offset);

// Whether we can decode the member's method at all.
bool CanDecode(const Entry& entry);

}  // namespace zip
