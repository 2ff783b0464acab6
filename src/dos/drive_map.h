// The DOS view of the host file system: drive letters mapped to host
// directories, the current drive, and the current directory of each drive.
//
// A board maps its drives with one environment variable a drive
// (QUARLO_DRIVE_C=/srv/bbs, QUARLO_DRIVE_D=...); with none set, drive C is
// the directory the program was started in. A DOS path resolves component by
// component, each matched without regard to case (the exact name first, then
// a case-blind match in the directory), and never leaves its drive's host
// directory: ".." at a drive's root stays at the root.
//
// The door, the command interpreter and the archivers share this one map, so
// that a path means the same to all of them. Resolution allocates nothing.
//
// Case-blind lookups go through a DirectoryCache (directory_cache.h), so
// that a directory's names are read once while it stays unchanged, however
// many paths pass through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/directory_cache.h"

namespace dos {

constexpr int kDriveCount = 26;        // A = 0 ... Z = 25
constexpr size_t kHostPathMax = 4096;  // including the terminating zero
constexpr size_t kDosDirMax = 256;     // a drive's current directory text

class DriveMap {
 public:
  // Maps the drives named by QUARLO_DRIVE_<letter> in the environment; when
  // none is set, maps drive C to `default_c`. Each root must be an existing
  // directory. On failure returns false and says why in *error.
  bool LoadFromEnvironment(const std::string& default_c, std::string* error);
  // Maps one drive (a test, or a board set up by hand). The root is made
  // absolute and free of symbolic links.
  bool MapDrive(int drive, const std::string& host_root);

  // Makes current the mapped drive whose root holds `host_dir` (the deepest
  // such root), with the rest of the path as its current directory, upper
  // case as DOS shows it. False when `host_dir` lies outside every drive.
  bool EnterHostDirectory(const std::string& host_dir);

  bool IsMapped(int drive) const;
  int current_drive() const { return current_drive_; }
  // Makes `drive` current when it is mapped; returns whether it is.
  bool SelectDrive(int drive);
  // The current directory of `drive` without drive letter or leading
  // backslash ("" for the root, "BBS\DOORS" below it).
  const char* CurrentDir(int drive) const;
  const char* Root(int drive) const;

  // Resolves a DOS path to a host path in `host` (capacity kHostPathMax).
  // Every directory on the way must exist (error 3 otherwise); the last
  // component takes the case of an existing entry, or is kept as written
  // when none matches, so that new files get the name as written. Returns 0,
  // or 15 for an unmapped drive, 3 for a missing directory on the way.
  // With `absent`, *absent tells whether the last name is known to be
  // missing (its directory, just read or checked, lists it in no case).
  //
  // During a pass of the directory cache (DirectoryCache::BeginPass), the
  // directories on the way of the last path resolved are remembered, and a
  // path through the same ones starts below them.
  int Resolve(const char* dos_path, char* host, bool* absent = nullptr) const;

  // Makes the directory named by `dos_path` the current directory of its
  // drive (not the current drive). Returns 0, 3 when it is no existing
  // directory, 15 for an unmapped drive. CurrentDir then shows it in upper
  // case, as DOS does, whatever the case of the names on disk or as typed;
  // the host directory itself is remembered in the case found on disk.
  int ChangeDir(const char* dos_path);

  // The host path of the current directory of the current drive.
  int HostCurrentDir(char* host) const;
  // The host path of the current directory of `drive` (A = 0). Returns 0,
  // or 15 for an unmapped drive.
  int HostCurrentDir(int drive, char* host) const;

  // The cache of directory names that lookups use: the process-wide one
  // unless another is set (DirectoryCache::None() for none at all).
  void set_directory_cache(DirectoryCache* cache) {
    cache_ = cache;
    Forget();
  }
  DirectoryCache* directory_cache() const;

 private:
  struct Drive {
    bool mapped = false;
    std::string root;               // absolute host path, no trailing slash ("/" for the root)
    char current[kDosDirMax] = {};  // DOS path below the root, '\' separated
    // The same directory with '/' separators and each name in the case found
    // on disk, so that the host directory is found again exactly even where
    // two names differ only in case.
    char host_current[kDosDirMax] = {};
  };
  // Splits `dos_path` into its drive and a normalised path below that
  // drive's root in `below_root` (capacity kHostPathMax): '/' separated,
  // "." and ".." applied, clamped at the root. Returns 0, 15 for an unmapped
  // drive, 3 when the path is too long.
  int Normalize(const char* dos_path, int* drive, char* below_root) const;
  // Finds the host path of a normalised path below the root of `drive`,
  // matching each name without regard to case. Returns 0 or 3.
  int ResolveBelow(int drive, const char* below_root, char* host, bool* absent) const;

  // The directories on the way of the last path resolved in a pass of the
  // cache: in `below` that path's normalised text, in `host` its host path,
  // and for each directory where its name ends in both and what its
  // lookup left for the next name.
  struct Remembered {
    static constexpr size_t kTextMax = 1024;
    static constexpr int kDirectoriesMax = 16;
    struct Directory {
      uint16_t below_end;
      uint16_t host_end;
      LookupStep step;
    };
    const DirectoryCache* cache = nullptr;
    uint32_t pass = 0;  // 0: nothing remembered
    int drive = -1;
    int count = 0;
    Directory directories[kDirectoriesMax];
    char below[kTextMax];
    char host[kTextMax];
  };
  void Forget() const { remembered_.pass = 0; }

  Drive drives_[kDriveCount];
  int current_drive_ = 2;            // C
  DirectoryCache* cache_ = nullptr;  // nullptr: DirectoryCache::Shared()
  mutable Remembered remembered_;
};

}  // namespace dos
