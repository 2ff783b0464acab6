// Finding one name in one host directory without regard to case, with the
// names of the directories already read kept in a fixed arena, so that a
// search through thousands of file areas reads each directory once.
//
// A directory's names are kept under its identity and state as stat gives
// them (device, inode, modification and change time) and are used only
// while a fresh stat of the directory gives the same four values; any
// change to its entries changes its times, so it is read afresh and nothing
// stale is ever served. A directory whose times lie less than a moment in
// the past (kSettleNs) is not kept: a second change within the same
// timestamp tick would leave its times unchanged.
//
// The arena and its index are given at construction and never grow: when
// they are full, the directories used longest ago make room; a directory
// whose names do not fit at all is read every time, as without a cache.
// Nothing here allocates.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

namespace dos {

// What stat says of a directory, enough to tell whether its entries can
// have changed since.
struct DirectoryStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;

  static DirectoryStamp Of(const struct stat& st);
  bool operator==(const DirectoryStamp&) const = default;
};

// One step of a path's resolution: what is known of the directory searched,
// and, on return, of the entry found.
struct LookupStep {
  uint64_t dir_hash = 0;     // PathHash of the directory's host path
  bool dir_stamped = false;  // dir_stamp holds a stat of it made on the way
  DirectoryStamp dir_stamp;
  int64_t dir_size = 0;  // st_size of that stat
  // The directory was found by another spelling of its name: its own names
  // likely differ in case from those asked for too, so a last name is
  // looked for by reading it at once, without trying the exact name first.
  bool dir_respelled = false;
  // The name looked up on the way is followed by the last name.
  bool next_is_last = false;
  // An open descriptor of the directory, or -1: a lookup on the way that
  // opened the directory it found hands it on in found_fd, and the lookup
  // of the last name in it reads it and closes it.
  int dir_fd = -1;
  int found_fd = -1;
  bool found_stamped = false;  // found_stamp holds a stat of the entry found
  DirectoryStamp found_stamp;
  int64_t found_size = 0;
  // On return from a lookup of a last name that found nothing: the
  // directory, read or checked just now, lists no entry by that name in any
  // case, so opening it can only fail.
  bool absent = false;
};

// The real-time clock a directory's times are held against, in nanoseconds
// since 1970. The cache is handed one: the host's, or a test's that moves
// only when the test moves it.
class WallClock {
 public:
  virtual int64_t NowNs() const = 0;
  // The host's coarse real-time clock, the one the kernel stamps changes by.
  static const WallClock* Host();

 protected:
  ~WallClock() = default;
};

// FNV-1a over a host path, continued from `hash` (start with kPathHashSeed).
constexpr uint64_t kPathHashSeed = 14695981039346656037ull;
uint64_t PathHash(const char* text, size_t n, uint64_t hash = kPathHashSeed);

class DirectoryCache {
 public:
  // How long ago a directory must have changed before its names are kept.
  static constexpr int64_t kSettleNs = 1000000000;
  // The same where the file system keeps whole seconds (FAT keeps two).
  static constexpr int64_t kCoarseSettleNs = 3000000000;

  // Over storage the owner keeps for the cache's whole life: `arena` of
  // `arena_bytes` (8-byte aligned) and `index` of `index_slots` entries (a
  // power of two). With no arena nothing is kept: every lookup reads the
  // directory, which is the resolver without a cache. `clock` tells how
  // long ago a directory changed; it outlives the cache.
  DirectoryCache(void* arena, size_t arena_bytes, uint64_t* index, size_t index_slots,
                 const WallClock* clock = WallClock::Host());
  DirectoryCache(const DirectoryCache&) = delete;
  DirectoryCache& operator=(const DirectoryCache&) = delete;

  // The process-wide cache, over 24 MiB of names and an index of 512 Ki
  // slots (some 390,000 directories) in static storage, resident only as far
  // as it is used.
  static DirectoryCache* Shared();
  // A cache that keeps nothing.
  static DirectoryCache* None();

  // Finds a name in a directory. `host` holds the directory's host path in
  // its first `dir_length` bytes (0 for the host's root), then '/', then the
  // name (n bytes, 1 to NAME_MAX), then a zero. With `last` any entry
  // counts, otherwise only directories (links followed). The name exactly as
  // written wins when it exists; otherwise the byte-wise smallest entry equal
  // to it without regard to case (the letters a to z) is taken, and written
  // over the name in `host` (it has the same length). Returns whether an
  // entry was found; without one the name is left as written.
  bool Find(char* host, size_t dir_length, size_t n, bool last, LookupStep* step);

  // Forgets every directory.
  void Clear();

  // A pass: from BeginPass to EndPass a kept directory is checked against a
  // stat once, at its first lookup in the pass, and then taken as unchanged.
  // For a run of lookups over many paths through the same directories (the
  // door's archive search) during which this process changes none of them;
  // a change another process makes meanwhile is seen from the next pass on.
  void BeginPass();
  void EndPass() { in_pass_ = false; }
  bool in_pass() const { return in_pass_; }
  // Tells passes apart (never 0).
  uint32_t pass() const { return pass_; }

  // What the cache has done, for tests and benchmarks.
  struct Counters {
    long reads = 0;        // directories read (each a scan of its entries)
    long kept = 0;         // of those, kept in the arena
    long answered = 0;     // lookups answered from a kept directory
    long compactions = 0;  // times the arena made room
    long checks = 0;       // stats made to check that a kept directory is unchanged
  };
  const Counters& counters() const { return counters_; }

 private:
  struct Record;
  struct Listing;
  struct Match;
  struct Spellings;

  Record* CurrentRecord(char* host, size_t dir_length, LookupStep* step);
  bool Answer(Record* record, char* host, size_t dir_length, size_t n, bool last, LookupStep* step);
  bool AnswerOtherSpelling(Record* record, char* host, size_t dir_length, size_t n, bool last,
                           LookupStep* step, const Spellings& spellings);
  bool Read(char* host, size_t dir_length, size_t n, bool last, LookupStep* step);
  bool Scan(int fd, const char* name, size_t n, bool last, LookupStep* step, Listing* listing,
            Match* match);
  Record* FindRecord(uint64_t dir_hash);
  bool IsKept(uint64_t dir_hash);
  Record* RecordAt(size_t offset) const;
  bool Reserve(Listing* listing, size_t bytes);
  bool Seal(Listing* listing);
  void Compact(Listing* listing);
  bool IndexInsert(uint64_t hash, size_t offset);
  void GrowIndex();

  const WallClock* wall_clock_;
  char* arena_;
  size_t arena_bytes_;
  uint64_t* index_;
  size_t index_slots_;
  size_t top_ = 0;         // bytes of the arena in use
  size_t index_used_ = 0;  // slots of the index in use
  // The index's table is its first index_active_ slots, doubled as it
  // fills up to index_slots_: a few directories touch a few of its pages.
  size_t index_active_ = 0;
  uint32_t clock_ = 0;  // counts lookups, for "used longest ago"
  uint32_t pass_ = 0;
  bool in_pass_ = false;
  Counters counters_;
};

}  // namespace dos
