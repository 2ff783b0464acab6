/*
 * Resolves a DOS path to a host path through a drive map started anew for each call; *host is
 * written only when 0 is returned.
 */
#include "archive/argument_path.h"

#include <memory>

#include "dos/dos_error.h"
#include "dos/drive_map.h"
#include "dos/program_start.h"

namespace archive {

int MapDosPath(const std::string& dos_path, std::string* host, std::string* error) {
  auto map = std::make_unique<dos::DriveMap>();
  if (!dos::StartDriveMap(map.get(), error)) return dos::kInvalidDrive;
  char resolved[dos::kHostPathMax];
  int rc = map->Resolve(dos_path.c_str(), resolved);
  if (rc != 0) return rc;
  *host = resolved;
  return 0;
}

}  // namespace archive
