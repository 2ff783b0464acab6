// DOS paths given to the archivers on their command lines, mapped to host
// paths through the board's drive map (the same map the door and the
// interpreter use), from the current directory the program was started in.
#pragma once

#include <string>

#include "dos/caller_output.h"

namespace archive {

// Sets *host to where `dos_path` lies. Returns 0, or a DOS error number
// (kPathNotFound for a missing directory on the way, kInvalidDrive for an
// unmapped drive); for a drive map that cannot be started (a bad drive
// variable, a current directory on no mapped drive) also the sentence of
// dos::StartDriveMap in *error, for dos::ReportSetUpError.
int MapDosPath(const std::string& dos_path, std::string* host, std::string* error);

// MapDosPath for the archive `program` was named, its failure reported: a
// set-up problem by dos::ReportSetUpError, a missing drive or directory to
// the caller as "PROGRAM: name: invalid drive" (or "path not found").
// False after a failure.
bool MapArchivePath(const char* program, const std::string& dos_name, std::string* host,
                    dos::CallerOutput* out);

}  // namespace archive
