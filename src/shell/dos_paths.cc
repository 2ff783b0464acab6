#include "shell/dos_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "dos/drive_map.h"
#include "shell/messages.h"

namespace shell {

int ResolveDosPath(const ShellContext& context, std::string_view dos_path, std::string* host) {
  std::string path(dos_path);
  char resolved[dos::kHostPathMax];
  int error = context.drives->Resolve(path.c_str(), resolved);
  if (error != 0) return error;
  *host = resolved;
  return 0;
}

const char* OpenFileToRead(const ShellContext& context, std::string_view dos_path, int* fd,
                           std::string* host, struct stat* st) {
  int error = ResolveDosPath(context, dos_path, host);
  if (error == 15) return kInvalidDrive;
  if (error != 0) return kFileNotFound;
  *fd = open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (*fd < 0) return errno == ENOENT || errno == ENOTDIR ? kFileNotFound : kAccessDenied;
  if (fstat(*fd, st) != 0 || !S_ISREG(st->st_mode)) {
    close(*fd);
    *fd = -1;
    return kAccessDenied;
  }
  return nullptr;
}

int OpenFileToWrite(const std::string& host, int mode_flags, mode_t permissions) {
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | mode_flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                permissions);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void SplitDosPath(std::string_view dos_path, std::string_view* directory, std::string_view* name) {
  size_t start = dos_path.size() >= 2 && dos_path[1] == ':' ? 2 : 0;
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
