#include "zip/programs/named_archive.h"

#include <memory>

#include "dos/dos_error.h"
#include "dos/drive_map.h"
#include "dos/program_start.h"

namespace zip {

bool OpenNamedArchive(const char* program, const std::string& dos_name, OpenedArchive* opened,
                      dos::CallerOutput* out) {
  std::string prefix = std::string(program) + ": " + dos_name + ": ";
  // The drive map of the board, from the directory the program started in.
  auto drives = std::make_unique<dos::DriveMap>();
  std::string error;
  if (!dos::StartDriveMap(drives.get(), &error)) {
    dos::ReportSetUpError(program, error);
    return false;
  }
  char host[dos::kHostPathMax];
  int rc = drives->Resolve(dos_name.c_str(), host);
  if (rc != 0) {
    out->Line(prefix + (rc == dos::kInvalidDrive ? "invalid drive" : "path not found"));
    return false;
  }
  archive::Status status = opened->file.Open(host);
  if (status == archive::Status::kOk) status = opened->archive.Open(&opened->file);
  if (status != archive::Status::kOk) {
    out->Line(prefix + archive::StatusText(status));
    return false;
  }
  return true;
}

}  // namespace zip
