// The verbose listing of a ZIP (PKZIP -V): a line per member with its
// length, method, compressed size, ratio, date, time, CRC-32 and name, the
// totals, and the archive comment. docs/formats/zip.md shows an example.
#pragma once

#include <cstdint>
#include <string>

#include "archive/programs/progress_lines.h"
#include "archive/status.h"
#include "dos/caller_output.h"
#include "zip/zip_archive.h"

namespace zip {

// The archive comment as the caller is shown it, ready to write: CR LF
// line ends (a bare LF becomes one), the printable characters of code
// page 437, and ANSI colour sequences ("ESC [ 1;33 m", which change nothing
// but colour) as stored; every other control character, a lone CR or the
// ESC of any other sequence among them, becomes "?". Ends in CR LF; when a
// colour was left set, it is reset before that.
std::string ShownComment(const std::string& comment);

// The method's historic name ("Imploded", "Reduced3"), or "Unk:nnn".
std::string MethodName(uint16_t method);

// One member's line, without its line end.
std::string ListingLine(const Entry& entry);

// Writes the listing of `archive`, headed by `shown_name` (the archive's
// name as the caller gave it); `program` names the teller of any problem. Returns the directory
// reader's status: kOk, or why the directory ended early (the members before it are listed, and a
// line says what is wrong).
archive::Status WriteListing(const char* program, const std::string& shown_name,
                             const ZipArchive& archive, dos::CallerOutput* out);

}  // namespace zip
