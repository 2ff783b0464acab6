// A ZIP written out again behind other bytes (a self-extractor's stub),
// with every offset it holds moved by their length: each central-directory
// record's local header offset (in its ZIP64 extra field where the 32-bit
// one is all ones), the end record's directory offset, and the ZIP64 end
// record's and locator's offsets. Tools that check offsets then find the
// ZIP where it says it is, with no "extra bytes" before it.
//
// Members named to be Deflated again are written in place of their stored
// bytes with a new local header and directory record (method Deflate, the
// CRC, sizes, date and time kept); the offsets after them move by what
// that changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive/rewritable_output.h"
#include "zip/zip_archive.h"

namespace sfx {

// Writes the whole of `file` (an open ZIP, `zip`, whose members do not
// overlap) to `out`, its offsets moved so that it reads correctly `shift`
// bytes into the file being written, the members of `deflate_again`
// (entries of `zip`) Deflated again. The ZIP's own leading bytes (an old
// stub) are kept and counted. False with a sentence in *problem when the
// ZIP cannot be moved (no central directory, an offset that would no
// longer fit, a read or write failure, a member that cannot be decoded).
bool WriteMovedZip(archive::ArchiveFile& file, const zip::ZipArchive& zip, uint64_t shift,
                   const std::vector<zip::Entry>& deflate_again, archive::RewritableOutput* out,
                   std::string* problem);

}  // namespace sfx
