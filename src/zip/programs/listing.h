// The verbose listing of a ZIP (PKZIP -V): a line per member with its
// length, method, compressed size, ratio, date, time, CRC-32 and name, the
// totals, and the archive comment. docs/formats/zip.md shows an example.
#pragma once

#include <cstdint>
#include <string>

#include "archive/status.h"
#include "dos/caller_output.h"
#include "zip/zip_archive.h"

namespace zip {

// A member's name as the caller is shown it: control characters, which
// would move the caller's cursor, become "?".
std::string ShownName(const std::string& name);

// The method's historic name ("Imploded", "Reduced3"), or "Unk:nnn".
std::string MethodName(uint16_t method);

// The saving in whole percent, rounded: 100 - 100 * packed / length, and 0
// for an empty member; 99 at most while anything is packed. Negative when
// the member grew.
int RatioPercent(uint64_t length, uint64_t packed);

// One member's line, without its line end.
std::string ListingLine(const Entry& entry);

// Writes the listing of `archive`, headed by `shown_name` (the archive's
// name as the caller gave it); `program` names the teller of any problem. Returns the directory reader's status: kOk,
// or why the directory ended early (the members before it are listed, and
// a line says what is wrong).
archive::Status WriteListing(const char* program, const std::string& shown_name, const ZipArchive& archive,
                    dos::CallerOutput* out);

}  // namespace zip
