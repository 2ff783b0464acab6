/*
 * Opens a ZIP in three steps, mapping the DOS name, opening the host file and reading it as an
 * archive, each tried only when the one before succeeded.
 */
#include "zip/programs/named_archive.h"

#include "archive/programs/argument_path.h"

namespace zip {

bool OpenNamedArchive(const char* program, const std::string& dos_name, OpenedArchive* opened,
                      dos::CallerOutput* out) {
  std::string host;
  if (!archive::MapArchivePath(program, dos_name, &host, out)) return false;
  archive::Status status = opened->file.Open(host);
  if (status == archive::Status::kOk) status = opened->archive.Open(&opened->file);
  if (status != archive::Status::kOk) {
    out->Line(std::string(program) + ": " + dos_name + ": " + archive::StatusText(status));
    return false;
  }
  return true;
}

}  // namespace zip
