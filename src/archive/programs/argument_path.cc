/*
 * Maps DOS names to host paths through a freshly started drive map and words the failures for the
 * caller.
 */
#include "archive/programs/argument_path.h"

#include <memory>

#include "archive/programs/progress_lines.h"
#include "dos/dos_error.h"
#include "dos/drive_map.h"
#include "dos/program_start.h"

namespace archive {

int MapDosPath(const std::string& dos_path, std::string* host, std::string* error) {
  auto map = std::make_unique<dos::DriveMap>();
  // This shares its code with an unmapped drive; only the sentence in *error tells them apart,
  // which MapArchivePath relies on.
  if (!dos::StartDriveMap(map.get(), error)) return dos::kInvalidDrive;
  char resolved[dos::kHostPathMax];
  int rc = map->Resolve(dos_path.c_str(), resolved);
  // *host stays untouched when the path does not resolve.
  if (rc != 0) return rc;
  *host = resolved;
  return 0;
}

bool MapArchivePath(const char* program, const std::string& dos_name, std::string* host,
                    dos::CallerOutput* out) {
  std::string error;
  const int rc = MapDosPath(dos_name, host, &error);
  if (rc == 0) return true;
  if (!error.empty()) {
    dos::ReportSetUpError(program, error);
  } else {
    out->Line(std::string(program) + ": " + ShownName(dos_name) + ": " +
              (rc == dos::kInvalidDrive ? "invalid drive" : "path not found"));
  }
  return false;
}

}  // namespace archive
