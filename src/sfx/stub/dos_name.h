// Member names made into DOS file names in the current directory. Only the
// last part of a member's path is used (after the last / or \ or a drive's
// colon), so that no name can reach outside the current directory. A last
// part that is already a valid 8.3 name is used as it is, upper-cased;
// any other becomes a unique 8.3 name: its valid characters, cut short,
// with ~N added.
#pragma once

#include <stdint.h>

namespace sfx {

constexpr uint16_t kMaxLastPart = 255;

// Collects the last part of a path fed to it a piece at a time.
struct LastPart {
  char text[kMaxLastPart + 1];
  uint16_t length;
  // A UTF-8 name with characters beyond ASCII: each became one '_', so the
  // text is no name of the member's own, and two such names may look alike.
  bool non_ascii;
  void Start() {
    length = 0;
    non_ascii = false;
  }
  void Feed(const uint8_t* bytes, uint16_t n, bool utf8);
  const char* Finish() {
    text[length] = 0;
    return text;
  }
};

// A set of 8.3 names as a bitmap of their hashes: a name added is always
// found, and one never added is found now and then (a shared hash).
struct NameSet {
  uint8_t bits[1024];
  void Add(const char* dos);
  bool MayHold(const char* dos) const;
};

// The same for many names: 65,536 bits (8 KB from DOS, outside our
// segment), two of them a name, so that another name is seldom found.
// Without the memory every name may be in it.
struct LargeNameSet {
  uint16_t segment;
  void Start();
  void Add(const char* dos) { Look(dos, true); }
  bool MayHold(const char* dos) { return Look(dos, false); }

 private:
  // Whether both bits are set; with `add`, sets them.
  bool Look(const char* dos, bool add);
};

// Writes the 8.3 form of `last` into `dos` (13 bytes) when `last` already
// is one; false when it must be mapped (or is no name at all).
bool IsDosName(const char* last, char* dos);
// Maps `last` to an 8.3 name not yet taken (see Take), and takes it.
void MapToDosName(const char* last, char* dos);
// Marks an 8.3 name as used by this archive.
void Take(const char* dos);
bool SameName(const char* a, const char* b);
// A name that can be no file: empty, "." or "..".
bool IsUnusable(const char* last);

}  // namespace sfx
