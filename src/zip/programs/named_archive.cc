#include "zip/programs/named_archive.h"

#include "archive/argument_path.h"
#include "dos/dos_error.h"
#include "dos/program_start.h"

namespace zip {

bool OpenNamedArchive(const char* program, const std::string& dos_name, OpenedArchive* opened,
                      dos::CallerOutput* out) {
  std::string prefix = std::string(program) + ": " + dos_name + ": ";
  std::string host, error;
  int rc = archive::MapDosPath(dos_name, &host, &error);
  if (rc != 0) {
    if (!error.empty()) {
      dos::ReportSetUpError(program, error);
    } else {
      out->Line(prefix + (rc == dos::kInvalidDrive ? "invalid drive" : "path not found"));
    }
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
