/*
 * Maps a DOS path to a host path by loading the drives from the environment, entering the current
 * host directory and resolving from there.
 */
#include "archive/dos_path.h"

#include <unistd.h>

#include <memory>

#include "dos/dos_error.h"
#include "dos/drive_map.h"

namespace archive {

int MapDosPath(const std::string& dos_path, std::string* host, std::string* error) {
  char cwd[dos::kHostPathMax];
  if (getcwd(cwd, sizeof cwd) == nullptr) {
    *error = "cannot tell the current directory";
    return dos::kGeneralFailure;
  }
  auto map = std::make_unique<dos::DriveMap>();
  if (!map->LoadFromEnvironment(cwd, error)) return dos::kInvalidDrive;
  // Has to come before Resolve, which takes relative paths from the directory entered here.
  if (!map->EnterHostDirectory(cwd)) {
    *error = std::string("the current directory ") + cwd + " is on no mapped drive";
    return dos::kInvalidDrive;
  }
  char resolved[dos::kHostPathMax];
  int rc = map->Resolve(dos_path.c_str(), resolved);
  if (rc != 0) return rc;
  *host = resolved;
  return 0;
}

}  // namespace archive
