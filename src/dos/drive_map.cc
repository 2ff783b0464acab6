/*
 * Turns DOS paths into host paths in two steps: Normalize works on text alone, picking the drive,
 * joining a relative path to that drive's current directory and applying dots; ResolveBelow then
 * walks the result name by name through the directory cache, building the host path as it goes.
 * Drive roots come from realpath, and ChangeDir and EnterHostDirectory cut them off to get the two
 * texts of a current directory. ResolveBelow keeps a memo between calls though it is const, so
 * whatever changes a root must call Forget.
 */
#include "dos/drive_map.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "dos/ascii_case.h"
#include "dos/directory_cache.h"
#include "dos/dos_error.h"

namespace dos {

namespace {

constexpr char kVariablePrefix[] = "QUARLO_DRIVE_";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDirectory(const char* host) {
  struct stat st;
  return stat(host, &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies `text` into a buffer of `capacity` bytes; false when it does not fit.
bool CopyText(char* out, size_t capacity, const char* text, size_t n) {
  if (n >= capacity) return false;
  memcpy(out, text, n);
  out[n] = '\0';
  return true;
}

}  // namespace

bool DriveMap::LoadFromEnvironment(const std::string& default_c, std::string* error) {
  Forget();
  for (Drive& drive : drives_) drive = Drive();
  current_drive_ = 2;
  const size_t prefix_length = sizeof kVariablePrefix - 1;
  bool any = false;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const char* text = *entry;
    if (strncmp(text, kVariablePrefix, prefix_length) != 0) continue;
    const char* equals = strchr(text, '=');
    if (equals == nullptr) continue;
    const std::string name(text, equals);
    const char letter = UpcaseLetter(text[prefix_length]);
    // The equals sign must stand right after one letter: QUARLO_DRIVE_CD=x has it one place too
    // far, and QUARLO_DRIVE_=x yields '=' as the letter.
    if (equals != text + prefix_length + 1 || letter < 'A' || letter > 'Z') {
      *error = name + " names no drive: use one letter, as in QUARLO_DRIVE_C";
      return false;
    }
    if (!MapDrive(letter - 'A', equals + 1)) {
      *error = name + "=" + (equals + 1) + ": no such directory";
      return false;
    }
    any = true;
  }
  if (!any && !MapDrive(2, default_c)) {
    *error = "drive C (" + default_c + "): no such directory";
    return false;
  }
  return true;
}

bool DriveMap::MapDrive(int drive, const std::string& host_root) {
  if (drive < 0 || drive >= kDriveCount || host_root.empty()) return false;
  char real[PATH_MAX];
  if (realpath(host_root.c_str(), real) == nullptr || !IsDirectory(real)) return false;
  // The memo holds host text under the old root, so it goes before the root changes. The fresh
  // Drive also puts the current directory back at the root.
  Forget();
  drives_[drive] = Drive();
  drives_[drive].mapped = true;
  drives_[drive].root = real;
  return true;
}

bool DriveMap::EnterHostDirectory(const std::string& host_dir) {
  char real[PATH_MAX];
  if (realpath(host_dir.c_str(), real) == nullptr) return false;
  int best = -1;
  size_t best_length = 0;
  for (int d = 0; d < kDriveCount; ++d) {
    if (!drives_[d].mapped) continue;
    const std::string& root = drives_[d].root;
    const size_t n = root.size();
    // The character after the match must end a name: root /srv/bbs holds /srv/bbs/x but not
    // /srv/bbs2. A root of "/" needs its own test, since its slash is already part of the match.
    const bool holds =
        root == "/" || (strncmp(real, root.c_str(), n) == 0 && (real[n] == '\0' || real[n] == '/'));
    // Only a longer root replaces the best one, so of two drives with the same root the lower
    // letter wins.
    if (holds && (best < 0 || n > best_length)) {
      best = d;
      best_length = n;
    }
  }
  if (best < 0) return false;
  const char* rest = real + best_length;
  while (*rest == '/') ++rest;
  Drive& drive = drives_[best];
  const size_t n = strlen(rest);
  // This is the last step that can fail, and CopyText writes nothing when it does, so a path too
  // long leaves the current drive and its directory as they were.
  if (!CopyText(drive.host_current, kDosDirMax, rest, n)) return false;
  for (size_t i = 0; i <= n; ++i) drive.current[i] = rest[i] == '/' ? '\\' : UpcaseLetter(rest[i]);
  current_drive_ = best;
  return true;
}

bool DriveMap::IsMapped(int drive) const {
  return drive >= 0 && drive < kDriveCount && drives_[drive].mapped;
}

bool DriveMap::SelectDrive(int drive) {
  if (!IsMapped(drive)) return false;
  current_drive_ = drive;
  return true;
}

// The pointer leads into the map itself, so its text changes with the next ChangeDir on that
// drive. An unmapped drive looks the same as one at its root.
const char* DriveMap::CurrentDir(int drive) const {
  return IsMapped(drive) ? drives_[drive].current : "";
}

const char* DriveMap::Root(int drive) const {
  return IsMapped(drive) ? drives_[drive].root.c_str() : "";
}

int DriveMap::Normalize(const char* dos_path, int* drive, char* below_root) const {
  const char* p = dos_path;
  int d = current_drive_;
  if (p[0] != '\0' && p[1] == ':') {
    const char letter = UpcaseLetter(p[0]);
    if (letter < 'A' || letter > 'Z') return kInvalidDrive;
    d = letter - 'A';
    p += 2;
  }
  if (!IsMapped(d)) return kInvalidDrive;
  size_t length = 0;
  below_root[0] = '\0';
  // Without a leading separator the path continues from the named drive's own current directory:
  // D:X starts from D's, whichever drive is current. The disk spelling is used, so that the walk
  // finds the same directories again.
  if (!IsSeparator(*p)) {
    length = strlen(drives_[d].host_current);
    memcpy(below_root, drives_[d].host_current, length + 1);
  }
  while (*p != '\0') {
    while (IsSeparator(*p)) ++p;
    const char* name = p;
    p += strcspn(p, "\\/");
    const size_t n = static_cast<size_t>(p - name);
    if (n == 0 || (n == 1 && name[0] == '.')) continue;
    // Dots are applied before any lookup, so NOSUCH\..\X becomes X without NOSUCH having to exist.
    // From "bbs/doors" the scan stops at length 4, and dropping the slash leaves "bbs".
    if (n == 2 && name[0] == '.' && name[1] == '.') {
      // Up one level; at the root there is nothing to drop, so the path
      // stays inside the drive.
      while (length > 0 && below_root[length - 1] != '/') --length;
      if (length > 0) --length;
      below_root[length] = '\0';
      continue;
    }
    // The length without the terminating zero: "bbs" and "doors" need 3 + 1 + 5 = 9, which must
    // stay below the capacity to leave room for the zero.
    const size_t needed = length + (length > 0 ? 1 : 0) + n;
    if (needed >= kHostPathMax) return kPathNotFound;
    if (length > 0) below_root[length++] = '/';
    memcpy(below_root + length, name, n);
    length += n;
    below_root[length] = '\0';
  }
  *drive = d;
  return 0;
}

DirectoryCache* DriveMap::directory_cache() const {
  return cache_ != nullptr ? cache_ : DirectoryCache::Shared();
}

int DriveMap::ResolveBelow(int drive, const char* below_root, char* host, bool* absent) const {
  if (absent != nullptr) *absent = false;
  DirectoryCache* cache = directory_cache();
  Remembered& memo = remembered_;
  const bool remembering = cache->in_pass();
  // Remembered directories hold only for the same pass, cache and drive; a change in one of them
  // starts the memo afresh.
  if (remembering && (memo.pass != cache->pass() || memo.cache != cache || memo.drive != drive)) {
    memo.cache = cache;
    memo.pass = cache->pass();
    memo.drive = drive;
    memo.count = 0;
  }
  size_t length = 0;
  LookupStep step;
  const char* p = below_root;
  int kept = 0;
  if (remembering) {
    // The deepest remembered directory that this path passes through.
    const size_t below_length = strlen(below_root);
    // With "bbs" and "bbs/doors" remembered, "bbs/games/x" fails the comparison at 9 characters,
    // matches at 3, and resumes at "games" with one directory kept. The comparison is exact, so a
    // path typed in other case is walked again.
    for (int i = memo.count - 1; i >= 0; --i) {
      const Remembered::Directory& d = memo.directories[i];
      if (d.below_end < below_length && below_root[d.below_end] == '/' &&
          memcmp(below_root, memo.below, d.below_end) == 0) {
        memcpy(host, memo.host, d.host_end);
        host[d.host_end] = '\0';
        length = d.host_end;
        step = d.step;
        p = below_root + d.below_end + 1;
        kept = i + 1;
        break;
      }
    }
    memo.count = kept;
  }
  if (kept == 0) {
    const std::string& root = drives_[drive].root;
    // For a root of "/" the copied slash stays as the answer when no names follow; otherwise the
    // first name's slash overwrites it.
    if (!CopyText(host, kHostPathMax, root.c_str(), root.size())) return kPathNotFound;
    // With "/" as the root, names are appended straight after its slash.
    length = root == "/" ? 0 : root.size();
    step.dir_hash = PathHash(host, length);
  }
  // A directory opened on the way and not read (the path ended early).
  struct CloseHandedOn {
    LookupStep& step;
    ~CloseHandedOn() {
      if (step.dir_fd >= 0) close(step.dir_fd);
    }
  } close_handed_on{step};
  // Keeps the texts of the directories remembered, as far as this path
  // has found them.
  auto remember = [&] {
    // With no directory added, the stored texts still cover the kept ones. Otherwise each way out
    // of the walk must come through here, because the directory list has already grown and its
    // offsets need matching text.
    if (!remembering || memo.count == kept) return;
    const Remembered::Directory& deepest = memo.directories[memo.count - 1];
    memcpy(memo.below, below_root, deepest.below_end);
    memcpy(memo.host, host, deepest.host_end);
  };
  while (*p != '\0') {
    const char* name = p;
    p = strchrnul(p, '/');
    const size_t n = static_cast<size_t>(p - name);
    const bool last = *p == '\0';
    if (*p == '/') ++p;
    if (length + 1 + n >= kHostPathMax) {
      remember();
      return kPathNotFound;
    }
    host[length] = '/';
    memcpy(host + length + 1, name, n);
    host[length + 1 + n] = '\0';
    // A name too long for any directory is no directory on the way; as the
    // last name it is kept as written, for the open to refuse.
    step.next_is_last = !last && *p != '\0' && strchr(p, '/') == nullptr;
    // Find may put the disk spelling over the name in host, which is why the hash and the
    // respelling test below read it from there.
    const bool have = n <= NAME_MAX && cache->Find(host, length, n, last, &step);
    // A new file or directory keeps the name as written.
    if (!have) {
      if (last) {
        // A name over NAME_MAX was never looked up, so step.absent says nothing about it and
        // *absent stays false.
        if (absent != nullptr && n <= NAME_MAX) *absent = step.absent;
        break;
      }
      remember();
      return kPathNotFound;
    }
    step.dir_respelled = memcmp(host + length + 1, name, n) != 0;
    // The hash is carried on from the parent over the slash and the name alone, so it must be
    // taken before length moves past them.
    step.dir_hash = PathHash(host + length, 1 + n, step.dir_hash);
    step.dir_stamped = step.found_stamped;
    step.dir_stamp = step.found_stamp;
    step.dir_size = step.found_size;
    step.dir_fd = step.found_fd;
    length += 1 + n;
    // The index of the slash after this name: for "doors" in "bbs/doors/x" it is 4 + 5 = 9. With
    // root /srv/c the matching host end is 16.
    const size_t below_end = static_cast<size_t>(name - below_root) + n;
    if (remembering && !last && memo.count < Remembered::kDirectoriesMax &&
        below_end < Remembered::kTextMax && length < Remembered::kTextMax) {
      memo.directories[memo.count++] = {static_cast<uint16_t>(below_end),
                                        static_cast<uint16_t>(length), step};
      memo.directories[memo.count - 1].step.dir_fd = -1;  // open for this path alone
    }
  }
  remember();
  return 0;
}

int DriveMap::Resolve(const char* dos_path, char* host, bool* absent) const {
  int drive = 0;
  char below_root[kHostPathMax];
  int error = Normalize(dos_path, &drive, below_root);
  if (error != 0) return error;
  return ResolveBelow(drive, below_root, host, absent);
}

int DriveMap::ChangeDir(const char* dos_path) {
  int drive = 0;
  char below_root[kHostPathMax];
  int error = Normalize(dos_path, &drive, below_root);
  if (error != 0) return error;
  char host[kHostPathMax];
  error = ResolveBelow(drive, below_root, host, nullptr);
  if (error != 0) return error;
  // ResolveBelow also succeeds when the last name is missing or is a file, so the directory test
  // has to be made here.
  if (!IsDirectory(host)) return kPathNotFound;
  const char* rest = host + drives_[drive].root.size();
  while (*rest == '/') ++rest;
  const size_t n = strlen(rest);
  Drive& target = drives_[drive];
  // Both texts come from one host path: below /srv/bbs, /srv/bbs/Doors/Lord gives "Doors/Lord" for
  // the host and "DOORS\LORD" for display. The memo can stay, since it does not depend on the
  // current directory.
  if (!CopyText(target.host_current, kDosDirMax, rest, n)) return kPathNotFound;
  for (size_t i = 0; i <= n; ++i) target.current[i] = rest[i] == '/' ? '\\' : UpcaseLetter(rest[i]);
  return 0;
}

int DriveMap::HostCurrentDir(char* host) const { return HostCurrentDir(current_drive_, host); }

int DriveMap::HostCurrentDir(int drive_number, char* host) const {
  if (!IsMapped(drive_number)) return kInvalidDrive;
  const Drive& drive = drives_[drive_number];
  const size_t root_length = drive.root.size();
  const size_t rest_length = strlen(drive.host_current);
  if (!CopyText(host, kHostPathMax, drive.root.c_str(), root_length)) return kPathNotFound;
  // At the drive's root the copied root is the whole answer. Below it, a root of "/" counts as
  // length 0, so "bbs" gives "/bbs" and not "//bbs".
  if (rest_length == 0) return 0;
  size_t length = drive.root == "/" ? 0 : root_length;
  if (length + 1 + rest_length >= kHostPathMax) return kPathNotFound;
  host[length] = '/';
  memcpy(host + length + 1, drive.host_current, rest_length + 1);
  return 0;
}

}  // namespace dos
