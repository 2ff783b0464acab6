/*
 * Turns DOS paths into host paths and open descriptors, and splits paths purely as text.
 * OpenFileToRead goes through ResolveDosPath, which needs context.drives to be set. The two
 * splitting functions return views into their argument, so the caller's string must outlive the
 * results.
 */
#include "shell/dos_paths.h"

#include "dos/dos_error.h"
#include "dos/drive_map.h"

namespace shell {

int ResolveDosPath(const ShellContext& context, std::string_view dos_path, std::string* host) {
  // Resolve takes a C string, and a string_view need not end in a null.
  std::string path(dos_path);
  char resolved[dos::kHostPathMax];
  int error = context.drives->Resolve(path.c_str(), resolved);
  if (error != 0) return error;
  *host = resolved;
  return 0;
}

int OpenFileToRead(const ShellContext& context, std::string_view dos_path, int* fd,
                   std::string* host, dos::HostFileInfo* info) {
  int error = ResolveDosPath(context, dos_path, host);
  if (error == dos::kInvalidDrive) return dos::kInvalidDrive;
  // A missing directory on the way is reported as a missing file.
  if (error != 0) return dos::kFileNotFound;
  int host_error = dos::Host().OpenToRead(*host, fd, info);
  if (host_error != 0)
    return dos::IsNotFoundError(host_error) ? dos::kFileNotFound : dos::kAccessDenied;
  if (!info->regular()) {
    // Closed here because callers close the descriptor only after success.
    dos::Host().Close(*fd);
    *fd = -1;
    return dos::kAccessDenied;
  }
  return 0;
}

void SplitDosPath(std::string_view dos_path, std::string_view* directory, std::string_view* name) {
  size_t start = dos_path.size() >= 2 && dos_path[1] == ':' ? 2 : 0;
  // For "C:\X", start and last are both 2, so the directory keeps 3 characters, "C:\".
  size_t last = dos_path.find_last_of("\\/");
  if (last == std::string_view::npos || last < start) {
    *directory = dos_path.substr(0, start);
    *name = dos_path.substr(start);
    return;
  }
  *name = dos_path.substr(last + 1);
  // The separator stays when it is the root's own.
  size_t end = last;
  while (end > start && (dos_path[end - 1] == '\\' || dos_path[end - 1] == '/')) --end;
  *directory = dos_path.substr(0, end == start ? last + 1 : end);
}

std::string_view HostBaseName(std::string_view host_path) {
  size_t slash = host_path.rfind('/');
  return slash == std::string_view::npos ? host_path : host_path.substr(slash + 1);
}

}  // namespace shell
