/*
 * Lists a directory by examining each entry through the directory's own descriptor and sorting
 * what is kept; IdentifyFile yields the device and inode pair to compare with a listed entry's.
 */
#include "dos/plain_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace dos {

bool ListPlainFiles(const std::string& host_dir, std::vector<PlainFile>* files, int* error) {
  files->clear();
  DIR* dir = opendir(host_dir.c_str());
  if (dir == nullptr) {
    *error = errno;
    return false;
  }
  int dir_fd = dirfd(dir);
  // readdir returns null both at the end and on failure, and only errno tells them apart, so it
  // must be 0 before each call.
  errno = 0;
  while (struct dirent* entry = readdir(dir)) {
    struct stat st;
    // Not following links: a link is no plain file of this directory.
    if (fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      errno = 0;
      continue;
    }
    files->push_back({entry->d_name, static_cast<uint64_t>(st.st_size),
                      static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<uint64_t>(st.st_dev),
                      static_cast<uint64_t>(st.st_ino)});
    errno = 0;
  }
  // Taken before closedir, which may set errno itself. On an error the entries gathered so far
  // stay in `files`, unsorted.
  int read_error = errno;
  closedir(dir);
  if (read_error != 0) {
    *error = read_error;
    return false;
  }
  std::sort(files->begin(), files->end(),
            [](const PlainFile& a, const PlainFile& b) { return a.name < b.name; });
  return true;
}

bool IdentifyFile(const std::string& host_path, uint64_t* device, uint64_t* inode) {
  struct stat st;
  if (stat(host_path.c_str(), &st) != 0) return false;
  *device = static_cast<uint64_t>(st.st_dev);
  *inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

}  // namespace dos
