// Files that have no name while they are written (O_TMPFILE), so that a
// program killed before it is done, by SIGKILL, which no handler sees, or
// by a crash, leaves nothing of them behind. Named only when whole.
#pragma once

#include <string>

namespace dos {

// A new file without a name in `directory` ("" for the current one), open
// for writing, with `mode` less the umask: 0, or the errno (EOPNOTSUPP or
// EISDIR where the file system cannot make one).
int OpenUnnamed(const std::string& directory, unsigned mode, int* fd);

// Gives the file without a name open on `fd` a name of its own: `prefix`
// and six characters that no file there has (EEXIST retries). *name is the
// name; 0, or the errno.
int NameUnnamed(int fd, const std::string& prefix, std::string* name);

}  // namespace dos
