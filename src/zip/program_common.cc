/*
 * Turns the archive name a caller typed into an opened ZIP, or into one line saying why that
 * failed.
 */
#include "zip/program_common.h"

#include <signal.h>

#include "dos/dos_error.h"
#include "zip/dos_path.h"

namespace zip {

std::string WithZipExtension(const std::string& dos_name) {
  // The dot is looked for after the last separator: "C:\OLD.1\GAMES" becomes "C:\OLD.1\GAMES.ZIP",
  // while "GAMES." has a dot and stays as it is.
  size_t last = dos_name.find_last_of("\\/:");
  std::string_view base = last == std::string::npos ? std::string_view(dos_name)
                                                    : std::string_view(dos_name).substr(last + 1);
  if (base.find('.') != std::string_view::npos) return dos_name;
  return dos_name + ".ZIP";
}

bool OpenNamedArchive(const char* program, const std::string& dos_name, OpenedArchive* opened,
                      dos::CallerOutput* out) {
  std::string prefix = std::string(program) + ": " + dos_name + ": ";
  std::string host, error;
  int rc = MapDosPath(dos_name, &host, &error);
  if (rc != 0) {
    // The mapper's own words, when it has any, take the place of the two general messages.
    if (!error.empty()) {
      out->Line(std::string(program) + ": " + error);
    } else if (rc == dos::kInvalidDrive) {
      out->Line(prefix + "invalid drive");
    } else {
      out->Line(prefix + "path not found");
    }
    return false;
  }
  Status status = opened->file.Open(host);
  // The file must be open first, as the archive is read through it.
  if (status == Status::kOk) status = opened->archive.Open(&opened->file);
  if (status != Status::kOk) {
    out->Line(prefix + StatusText(status));
    return false;
  }
  return true;
}

void PrepareProgramOutput() { signal(SIGPIPE, SIG_IGN); }

}  // namespace zip
