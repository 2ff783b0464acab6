#include "dos/directory_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dos/ascii_case.h"

namespace dos {

namespace {

// Room for a board of 200,000 areas (an empty area takes 56 bytes, its
// name in the folder above some 20) with as many again to spare, so that a
// second search finds every area it read in the first.
constexpr size_t kSharedArenaBytes = size_t{24} << 20;
constexpr size_t kSharedIndexSlots = size_t{1} << 19;
constexpr int64_t kSecondNs = 1000000000;
// The index's table to begin with (8 KiB).
constexpr size_t kIndexStartSlots = 1024;
// A directory whose entries one read of them takes whole: the size stat
// gives a directory of some 150 entries on ext4 or tmpfs, fewer elsewhere.
constexpr int64_t kSmallDirectoryBytes = 4096;

// Whether lookups in a directory keep case, as far as the cache has seen.
enum Folding : uint8_t {
  kFoldingUnknown,
  kKeepsCase,  // a name was missing while its other-case spelling was listed
  kFoldsCase,  // a name not listed was found all the same (FAT, CIFS)
};

// Names that differ only in case hash alike. The last steps spread the
// bits, so that names differing only in their last characters (AREA00001,
// AREA00002) fall apart in the table's low bits too.
uint32_t NameHash(const char* name, size_t n) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < n; ++i) {
    hash ^= static_cast<uint8_t>(UpcaseLetter(name[i]));
    hash *= 16777619u;
  }
  hash ^= hash >> 16;
  hash *= 0x7feb352du;
  hash ^= hash >> 15;
  return hash;
}

// A slot of a record's table: the top 8 bits of the name's hash, so that
// nearly every other name is passed over without being compared, and below
// them the entry's offset from the record's header (0: an empty slot),
// which limits a record to 16 MiB.
constexpr size_t kRecordBytesMax = size_t{1} << 24;
uint32_t Slot(uint32_t hash, size_t offset) {
  return (hash & 0xff000000u) | static_cast<uint32_t>(offset);
}
bool SlotMayHold(uint32_t slot, uint32_t hash) { return ((slot ^ hash) & 0xff000000u) == 0; }
uint32_t SlotOffset(uint32_t slot) { return slot & 0x00ffffffu; }

// A name of bytes below 128 that no entry listed equals in a to z without
// regard to case is missing on every file system, even on one that folds
// case itself: those fold other letters only among bytes above 127.
bool AllAscii(const char* name, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (static_cast<uint8_t>(name[i]) >= 0x80) return false;
  }
  return true;
}

size_t AlignUp(size_t n, size_t to) { return (n + to - 1) & ~(to - 1); }

size_t PowerOfTwoAtLeast(size_t n) {
  size_t p = 2;
  while (p < n) p *= 2;
  return p;
}

int64_t Nanoseconds(const struct timespec& t) { return int64_t{t.tv_sec} * kSecondNs + t.tv_nsec; }

// A change made after the directory was read gets a later time than the
// one read only if the read's times lie at least a tick, and any clock skew
// with a file server, in the past. Times in whole seconds mean a file system
// that keeps no finer ones.
bool Settled(const DirectoryStamp& stamp, int64_t now) {
  const bool whole_seconds =
      stamp.modified_ns % kSecondNs == 0 || stamp.changed_ns % kSecondNs == 0;
  const int64_t margin =
      whole_seconds ? DirectoryCache::kCoarseSettleNs : DirectoryCache::kSettleNs;
  const int64_t latest =
      stamp.modified_ns > stamp.changed_ns ? stamp.modified_ns : stamp.changed_ns;
  return latest < now - margin;
}

// The directory's own path out of "dir/name" in `host`: the host's root for
// a directory length of 0. Restore() puts the separator back.
struct DirectoryPath {
  DirectoryPath(char* host, size_t dir_length) : host_(host), at_(dir_length) { host_[at_] = '\0'; }
  ~DirectoryPath() { host_[at_] = '/'; }
  const char* get() const { return at_ == 0 ? "/" : host_; }
  char* host_;
  size_t at_;
};

bool IsDirectoryEntryType(uint8_t type) { return type == DT_DIR; }
// Links and entries the file system gives no type for need a stat to tell.
bool NeedsStat(uint8_t type) { return type == DT_LNK || type == DT_UNKNOWN; }

// True when `host` (links followed) is a directory, whose stamp the step
// then holds.
bool StampIfDirectory(const char* host, LookupStep* step) {
  struct stat st;
  if (stat(host, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  step->found_stamped = true;
  step->found_stamp = DirectoryStamp::Of(st);
  step->found_size = st.st_size;
  return true;
}

enum class Exact { kFound, kNotThere, kScan };

// Opens the directory `host` for the lookup of the last name in it, which
// then needs neither a walk of its path nor a stat: open and fstat do what
// stat would. kScan where it is no directory (*exact_missing set as stat
// would set it), kNotThere where the open failed otherwise.
Exact OpenToHandOn(const char* host, LookupStep* step, bool* exact_missing) {
  const int dir = open(host, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (dir >= 0 && fstat(dir, &st) == 0) {
    step->found_stamped = true;
    step->found_stamp = DirectoryStamp::Of(st);
    step->found_size = st.st_size;
    step->found_fd = dir;
    return Exact::kFound;
  }
  const int error = errno;
  if (dir >= 0) close(dir);
  if (dir < 0 && (error == ENOENT || error == ENOTDIR)) {
    *exact_missing = error == ENOENT;
    return Exact::kScan;
  }
  return Exact::kNotThere;
}

// The name exactly as written, looked up before any scan: on the way by a
// stat of the whole path (or, with `hand_on`, by opening it for the lookup
// of the last name), for the last name in the directory opened for the
// scan, which is the same test and cheaper. For kScan *fd is that directory;
// *exact_missing tells whether the exact name is known to be absent. A last
// name is not tried where the scan tells the same at about the same cost
// (`scan_first`), nor in a directory found by another spelling.
Exact LookUpExact(char* host, size_t dir_length, bool last, bool scan_first, bool hand_on,
                  LookupStep* step, int* fd, bool* exact_missing) {
  struct stat st;
  Exact opened = Exact::kNotThere;
  if (!last && hand_on) {
    opened = OpenToHandOn(host, step, exact_missing);
    if (opened == Exact::kFound) return opened;
  }
  if (last && step->dir_fd >= 0) {
    *fd = step->dir_fd;
    step->dir_fd = -1;
  } else if (!last && opened == Exact::kScan) {
    // The open said what stat would have.
  } else if (!last) {
    if (stat(host, &st) == 0) {
      if (S_ISDIR(st.st_mode)) {
        step->found_stamped = true;
        step->found_stamp = DirectoryStamp::Of(st);
        step->found_size = st.st_size;
        return Exact::kFound;
      }
    } else {
      *exact_missing = errno == ENOENT;
    }
  }
  if (*fd < 0) {
    DirectoryPath dir(host, dir_length);
    *fd = open(dir.get(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (last) {
    if (*fd < 0) return lstat(host, &st) == 0 ? Exact::kFound : Exact::kNotThere;
    if (step->dir_respelled || scan_first) return Exact::kScan;
    if (fstatat(*fd, host + dir_length + 1, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      close(*fd);
      return Exact::kFound;
    }
    *exact_missing = errno == ENOENT;
  }
  return *fd < 0 ? Exact::kNotThere : Exact::kScan;
}

}  // namespace

// The best entry a scan has met for the name looked up.
struct DirectoryCache::Match {
  char best[NAME_MAX + 1];
  bool found = false;
  bool exact = false;  // best is the name as written
  bool variant_listed = false;

  // Takes the entry `entry_name` (n bytes, the name's length) of the open
  // directory `fd` when it equals the name without regard to case and, on
  // the way, is a directory.
  void Consider(int fd, const char* entry_name, uint8_t type, const char* name, size_t n, bool last,
                LookupStep* step) {
    if (!SameIgnoringCase(std::string_view(entry_name, n), std::string_view(name, n))) return;
    if (exact) return;
    const bool as_written = memcmp(entry_name, name, n) == 0;
    if (!as_written) variant_listed = true;
    // The name as written wins; of other entries (NAME and Name) the
    // byte-wise smallest, so that every node of a board picks the same one
    // whatever order the file system lists them in.
    if (found && !as_written && memcmp(entry_name, best, n) >= 0) return;
    bool stamped = false;
    if (!last) {
      bool is_dir = IsDirectoryEntryType(type);
      if (NeedsStat(type)) {
        struct stat target;
        is_dir = fstatat(fd, entry_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        if (is_dir) {
          stamped = true;
          step->found_stamp = DirectoryStamp::Of(target);
          step->found_size = target.st_size;
        }
      }
      if (!is_dir) return;
    }
    step->found_stamped = stamped;
    memcpy(best, entry_name, n);
    found = true;
    exact = as_written;
  }
};

const WallClock* WallClock::Host() {
  struct CoarseClock final : WallClock {
    int64_t NowNs() const override {
      struct timespec now;
      clock_gettime(CLOCK_REALTIME_COARSE, &now);
      return Nanoseconds(now);
    }
  };
  static const CoarseClock host;
  return &host;
}

DirectoryStamp DirectoryStamp::Of(const struct stat& st) {
  DirectoryStamp stamp;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.modified_ns = Nanoseconds(st.st_mtim);
  stamp.changed_ns = Nanoseconds(st.st_ctim);
  return stamp;
}

uint64_t PathHash(const char* text, size_t n, uint64_t hash) {
  for (size_t i = 0; i < n; ++i) {
    hash ^= static_cast<uint8_t>(text[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

// A kept directory in the arena: this header, its entries (type byte,
// length byte, name), padding to 8, then `slot_count` slots (Slot) of a
// hash table over the names without regard to case, whose index is the
// hash's low bits.
struct DirectoryCache::Record {
  uint32_t size;        // of the whole record, a multiple of 8
  uint32_t slot_count;  // a power of two; 0 for a directory with no entries
  uint64_t path_hash;
  DirectoryStamp stamp;
  uint32_t last_used;
  uint8_t dead;
  uint8_t folding;
  uint16_t checked_pass;  // the pass (its low 16 bits) that last checked it

  char* bytes() { return reinterpret_cast<char*>(this); }
  uint32_t* slots() { return reinterpret_cast<uint32_t*>(bytes() + size - 4 * size_t{slot_count}); }
  // Calls `take` with each listed entry that equals the name (n bytes,
  // `upper` upper-cased) without regard to case.
  template <typename Take>
  void ForEachSpelling(const char* name, const char* upper, size_t n, Take take);
};

// A directory being read into the arena, above the kept ones; it becomes a
// record when the whole directory has been read and fitted.
struct DirectoryCache::Listing {
  bool keep = false;
  bool compacted = false;
  size_t start = 0;  // offset of its header
  size_t end = 0;    // offset past its last byte
  size_t count = 0;  // entries
};

DirectoryCache::DirectoryCache(void* arena, size_t arena_bytes, uint64_t* index, size_t index_slots,
                               const WallClock* clock)
    : wall_clock_(clock),
      arena_(static_cast<char*>(arena)),
      // Offsets into the arena are 32 bits wide in the index and the records.
      arena_bytes_(arena == nullptr || index == nullptr ? 0
                   : arena_bytes < (size_t{1} << 31)    ? arena_bytes
                                                        : size_t{1} << 31),
      index_(index),
      index_slots_(index != nullptr ? index_slots : 0),
      index_active_(index_slots_ < kIndexStartSlots ? index_slots_ : kIndexStartSlots) {}

DirectoryCache* DirectoryCache::Shared() {
  alignas(8) static char arena[kSharedArenaBytes];
  static uint64_t index[kSharedIndexSlots];
  static DirectoryCache cache(arena, sizeof arena, index, kSharedIndexSlots);
  return &cache;
}

DirectoryCache* DirectoryCache::None() {
  static DirectoryCache none(nullptr, 0, nullptr, 0);
  return &none;
}

void DirectoryCache::Clear() {
  top_ = 0;
  index_used_ = 0;
  if (index_active_ > 0) memset(index_, 0, index_active_ * sizeof index_[0]);
  index_active_ = index_slots_ < kIndexStartSlots ? index_slots_ : kIndexStartSlots;
}

void DirectoryCache::BeginPass() {
  ++pass_;
  if (static_cast<uint16_t>(pass_) == 0) {
    // The records keep a pass's low 16 bits: once they wrap, no record may
    // still hold a number that the passes to come will use.
    ++pass_;
    for (size_t at = 0; at < top_; at += RecordAt(at)->size) RecordAt(at)->checked_pass = 0;
  }
  in_pass_ = true;
}

DirectoryCache::Record* DirectoryCache::RecordAt(size_t offset) const {
  return reinterpret_cast<Record*>(arena_ + offset);
}

// The index maps a directory's path hash to its record: each slot holds the
// hash's upper half and the record's offset plus one (0 for an empty slot).
DirectoryCache::Record* DirectoryCache::FindRecord(uint64_t dir_hash) {
  if (index_active_ == 0) return nullptr;
  const size_t mask = index_active_ - 1;
  const uint32_t tag = static_cast<uint32_t>(dir_hash >> 32);
  for (size_t i = dir_hash & mask;; i = (i + 1) & mask) {
    const uint64_t slot = index_[i];
    if (slot == 0) return nullptr;
    if (static_cast<uint32_t>(slot >> 32) != tag) continue;
    Record* record = RecordAt(static_cast<uint32_t>(slot) - 1);
    if (record->path_hash == dir_hash) return record;
  }
}

bool DirectoryCache::IndexInsert(uint64_t hash, size_t offset) {
  const size_t mask = index_active_ - 1;
  const uint64_t value = (hash >> 32 << 32) | (offset + 1);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint64_t slot = index_[i];
    if (slot == 0) {
      if (index_used_ + 1 > index_active_ / 4 * 3) {
        if (index_active_ == index_slots_) return false;
        GrowIndex();
        return IndexInsert(hash, offset);
      }
      index_[i] = value;
      ++index_used_;
      return true;
    }
    if (static_cast<uint32_t>(slot >> 32) != static_cast<uint32_t>(hash >> 32)) continue;
    Record* old = RecordAt(static_cast<uint32_t>(slot) - 1);
    if (old->path_hash != hash) continue;
    old->dead = 1;  // the same directory read again
    index_[i] = value;
    return true;
  }
}

// Doubles the index's table and enters the kept records afresh; records
// above top_ (a listing being read) are entered by their caller.
void DirectoryCache::GrowIndex() {
  index_active_ *= 2;
  memset(index_, 0, index_active_ * sizeof index_[0]);
  index_used_ = 0;
  for (size_t at = 0; at < top_; at += RecordAt(at)->size) {
    const Record* r = RecordAt(at);
    if (!r->dead) IndexInsert(r->path_hash, at);
  }
}

// Makes room by dropping the directories used longest ago, so that about
// half of the arena and of the index stay in use; the listing being read,
// if any, moves down with the kept records.
void DirectoryCache::Compact(Listing* listing) {
  ++counters_.compactions;
  const size_t records_end = listing != nullptr ? listing->start : top_;
  // Ages in powers of two: bucket 0 is this lookup, bucket b an age below 2^b.
  constexpr int kBuckets = 34;
  size_t bytes[kBuckets] = {};
  size_t counts[kBuckets] = {};
  auto bucket_of = [this](const Record* r) {
    uint32_t age = clock_ - r->last_used;
    int b = 0;
    while (age != 0) {
      ++b;
      age >>= 1;
    }
    return b;
  };
  for (size_t at = 0; at < records_end; at += RecordAt(at)->size) {
    const Record* r = RecordAt(at);
    if (r->dead) continue;
    const int b = bucket_of(r);
    bytes[b] += r->size;
    ++counts[b];
  }
  int cut = 0;
  size_t kept_bytes = 0, kept_count = 0;
  while (cut < kBuckets && kept_bytes + bytes[cut] <= arena_bytes_ / 2 &&
         kept_count + counts[cut] <= index_slots_ / 8 * 3) {
    kept_bytes += bytes[cut];
    kept_count += counts[cut];
    ++cut;
  }
  // A table that holds the records kept without growing on the way, as
  // they move.
  while (index_active_ < index_slots_ && kept_count + 1 > index_active_ / 4 * 3) {
    index_active_ *= 2;
  }
  memset(index_, 0, index_active_ * sizeof index_[0]);
  index_used_ = 0;
  size_t to = 0;
  for (size_t at = 0; at < records_end;) {
    Record* r = RecordAt(at);
    const size_t size = r->size;
    if (!r->dead && bucket_of(r) < cut) {
      if (to != at) memmove(arena_ + to, arena_ + at, size);
      IndexInsert(RecordAt(to)->path_hash, to);
      to += size;
    }
    at += size;
  }
  top_ = to;
  if (listing != nullptr) {
    const size_t length = listing->end - listing->start;
    memmove(arena_ + to, arena_ + listing->start, length);
    listing->start = to;
    listing->end = to + length;
  }
}

// Room for `bytes` more at the listing's end; when the arena is full it
// makes room once, and a listing that still does not fit is not kept.
bool DirectoryCache::Reserve(Listing* listing, size_t bytes) {
  if (!listing->keep) return false;
  if (listing->end + bytes <= arena_bytes_) return true;
  if (!listing->compacted) {
    listing->compacted = true;
    Compact(listing);
    if (listing->end + bytes <= arena_bytes_) return true;
  }
  listing->keep = false;
  return false;
}

// Adds the hash table over the listing's names and makes it a record.
bool DirectoryCache::Seal(Listing* listing) {
  const size_t slot_count =
      listing->count == 0 ? 0 : PowerOfTwoAtLeast(listing->count + listing->count / 4 + 1);
  const size_t slots_at = AlignUp(listing->end - listing->start, 8);
  const size_t size = slots_at + 4 * slot_count;
  if (size >= kRecordBytesMax) return false;
  if (!Reserve(listing, listing->start + size - listing->end)) return false;
  if (index_used_ + 1 > index_slots_ / 4 * 3) {
    if (listing->compacted) return false;
    listing->compacted = true;
    Compact(listing);
  }
  Record* record = RecordAt(listing->start);
  record->size = static_cast<uint32_t>(size);
  record->slot_count = static_cast<uint32_t>(slot_count);
  uint32_t* slots = record->slots();
  memset(record->bytes() + (listing->end - listing->start), 0,
         size - (listing->end - listing->start));
  for (size_t at = sizeof(Record); at < listing->end - listing->start;) {
    const char* entry = record->bytes() + at;
    const size_t length = static_cast<uint8_t>(entry[1]);
    const uint32_t hash = NameHash(entry + 2, length);
    size_t i = hash & (slot_count - 1);
    while (slots[i] != 0) i = (i + 1) & (slot_count - 1);
    slots[i] = Slot(hash, at);
    at += 2 + length;
  }
  if (!IndexInsert(record->path_hash, listing->start)) return false;
  top_ = listing->start + size;
  ++counters_.kept;
  return true;
}

bool DirectoryCache::Find(char* host, size_t dir_length, size_t n, bool last, LookupStep* step) {
  step->found_stamped = false;
  step->found_fd = -1;
  step->absent = false;
  if (!last && step->dir_fd >= 0) {  // handed on only to a last name's lookup
    close(step->dir_fd);
    step->dir_fd = -1;
  }
  if (arena_bytes_ > 0) {
    ++clock_;
    if (Record* record = CurrentRecord(host, dir_length, step)) {
      if (step->dir_fd >= 0) {
        close(step->dir_fd);
        step->dir_fd = -1;
      }
      record->last_used = clock_;
      ++counters_.answered;
      return Answer(record, host, dir_length, n, last, step);
    }
  }
  return Read(host, dir_length, n, last, step);
}

bool DirectoryCache::IsKept(uint64_t dir_hash) {
  const Record* record = FindRecord(dir_hash);
  return record != nullptr && !record->dead;
}

// The kept directory while a stat of it still gives the stamp it was read
// under; a stale one is marked dead.
DirectoryCache::Record* DirectoryCache::CurrentRecord(char* host, size_t dir_length,
                                                      LookupStep* step) {
  Record* record = FindRecord(step->dir_hash);
  if (record == nullptr || record->dead) return nullptr;
  const uint16_t pass = static_cast<uint16_t>(pass_);
  if (!step->dir_stamped) {
    if (in_pass_ && record->checked_pass == pass) return record;
    DirectoryPath dir(host, dir_length);
    struct stat st;
    ++counters_.checks;
    if (stat(dir.get(), &st) == 0) {
      // Should the directory be read again, this is its stamp.
      step->dir_stamped = true;
      step->dir_stamp = DirectoryStamp::Of(st);
      step->dir_size = st.st_size;
    }
  }
  if (step->dir_stamped && step->dir_stamp == record->stamp) {
    if (in_pass_) record->checked_pass = pass;
    return record;
  }
  record->dead = 1;
  return nullptr;
}

template <typename Take>
void DirectoryCache::Record::ForEachSpelling(const char* name, const char* upper, size_t n,
                                             Take take) {
  if (slot_count == 0) return;
  const size_t mask = slot_count - 1;
  const uint32_t hash = NameHash(name, n);
  const uint32_t* table = slots();
  for (size_t i = hash & mask; table[i] != 0; i = (i + 1) & mask) {
    if (!SlotMayHold(table[i], hash)) continue;
    const char* entry = bytes() + SlotOffset(table[i]);
    if (static_cast<uint8_t>(entry[1]) != n) continue;
    size_t k = 0;
    while (k < n && UpcaseLetter(entry[2 + k]) == upper[k]) ++k;
    if (k == n) take(entry);
  }
}

// The listed spellings of a name, found in one look at the table: the
// exact one, and the others (all of them, unless `more`).
struct DirectoryCache::Spellings {
  static constexpr int kOthersMax = 8;
  char upper[NAME_MAX + 1];
  const char* exact = nullptr;
  const char* others[kOthersMax];
  int count = 0;
  bool more = false;

  Spellings(Record* record, const char* name, size_t n) {
    for (size_t i = 0; i < n; ++i) upper[i] = UpcaseLetter(name[i]);
    record->ForEachSpelling(name, upper, n, [&](const char* entry) {
      if (memcmp(entry + 2, name, n) == 0) {
        exact = entry;
      } else if (count < kOthersMax) {
        others[count++] = entry;
      } else {
        more = true;
      }
    });
  }
  bool variants() const { return count > 0; }
};

// Answers from a kept directory, as reading it would: the exact name first,
// then the smallest other-case spelling that qualifies.
bool DirectoryCache::Answer(Record* record, char* host, size_t dir_length, size_t n, bool last,
                            LookupStep* step) {
  const Spellings spellings(record, host + dir_length + 1, n);
  const char* exact = spellings.exact;
  const bool variants = spellings.variants();
  if (exact != nullptr) {
    if (last) return true;
    const uint8_t type = static_cast<uint8_t>(exact[0]);
    if (IsDirectoryEntryType(type)) return true;
    if (NeedsStat(type) && StampIfDirectory(host, step)) return true;
  } else if (!variants) {
    // Nothing listed by that name. A last name is then kept as written
    // whatever a lookup would say; on the way, a file system that folds
    // more than a to z could still find the directory.
    step->absent = last && AllAscii(host + dir_length + 1, n);
    if (last || record->folding == kKeepsCase) return false;
    return StampIfDirectory(host, step);
  } else if (record->folding != kKeepsCase) {
    // A file system that folds case itself finds the name as written
    // though only another spelling is listed; there that name wins, as it
    // does when the directory is read.
    struct stat st;
    if (lstat(host, &st) == 0) {
      record->folding = kFoldsCase;
      if (last || StampIfDirectory(host, step)) return true;
    } else if (errno == ENOENT) {
      record->folding = kKeepsCase;
    }
  }
  if (!variants) return false;
  return AnswerOtherSpelling(record, host, dir_length, n, last, step, spellings);
}

// The byte-wise smallest listed spelling other than the exact one that
// qualifies, written over the name; the name is left as written when none
// does.
bool DirectoryCache::AnswerOtherSpelling(Record* record, char* host, size_t dir_length, size_t n,
                                         bool last, LookupStep* step, const Spellings& spellings) {
  char* name = host + dir_length + 1;
  char written[NAME_MAX + 1];
  memcpy(written, name, n);
  const char* best = nullptr;
  auto consider = [&](const char* entry) {
    if (entry == spellings.exact) return;
    const char* entry_name = entry + 2;
    if (best != nullptr && memcmp(entry_name, best + 2, n) >= 0) return;
    if (!last) {
      const uint8_t type = static_cast<uint8_t>(entry[0]);
      if (NeedsStat(type)) {
        memcpy(name, entry_name, n);
        if (!StampIfDirectory(host, step)) return;
      } else if (IsDirectoryEntryType(type)) {
        step->found_stamped = false;
      } else {
        return;
      }
    }
    best = entry;
  };
  if (spellings.more) {
    record->ForEachSpelling(written, spellings.upper, n, consider);
  } else {
    for (int i = 0; i < spellings.count; ++i) consider(spellings.others[i]);
  }
  memcpy(name, best != nullptr ? best + 2 : written, n);
  return best != nullptr;
}

// Reads the directory: the exact name first, and only when it is missing the
// directory's entries, which are kept where they may be.
bool DirectoryCache::Read(char* host, size_t dir_length, size_t n, bool last, LookupStep* step) {
  int fd = -1;
  bool exact_missing = false;
  // A small directory that will be kept is read at once for a last name:
  // one read of its entries costs about what looking up the exact name
  // does, and they answer every later lookup in it. (Its size is that of
  // the stat made on the way, when there was one.)
  const bool scan_first = last && arena_bytes_ > 0 && step->dir_stamped &&
                          step->dir_size <= kSmallDirectoryBytes &&
                          Settled(step->dir_stamp, wall_clock_->NowNs());
  // A directory on the way to the last name, whose names are not kept, is
  // opened to be read for it.
  const bool hand_on = !last && step->next_is_last && arena_bytes_ > 0 &&
                       !IsKept(PathHash(host + dir_length, 1 + n, step->dir_hash));
  switch (LookUpExact(host, dir_length, last, scan_first, hand_on, step, &fd, &exact_missing)) {
    case Exact::kFound:
      return true;
    case Exact::kNotThere:
      return false;
    case Exact::kScan:
      break;
  }

  ++counters_.reads;
  Listing listing;
  // A stat made on the way serves as the directory's stamp: should another
  // directory have taken its place since, the names read are kept under a
  // stamp that no later stat gives (a directory moved back gets a new
  // change time), so they are never used again.
  DirectoryStamp stamp = step->dir_stamp;
  struct stat st;
  if (arena_bytes_ > 0 && (step->dir_stamped || fstat(fd, &st) == 0)) {
    if (!step->dir_stamped) stamp = DirectoryStamp::Of(st);
    listing.keep = Settled(stamp, wall_clock_->NowNs());
  }
  if (listing.keep) {
    listing.start = listing.end = top_;
    if (Reserve(&listing, sizeof(Record))) listing.end += sizeof(Record);
  }

  char* name = host + dir_length + 1;
  Match match;
  const bool complete = Scan(fd, name, n, last, step, &listing, &match);
  close(fd);

  if (listing.keep && complete) {
    Record* record = RecordAt(listing.start);
    record->path_hash = step->dir_hash;
    record->stamp = stamp;
    record->last_used = clock_;
    record->dead = 0;
    record->folding = exact_missing && match.variant_listed ? kKeepsCase : kFoldingUnknown;
    record->checked_pass = in_pass_ ? static_cast<uint16_t>(pass_) : 0;
    Seal(&listing);
  }
  if (match.found) memcpy(name, match.best, n);
  // Unless the exact name was tried, the scan alone says it is missing, as
  // far as a file system that folds case itself could tell otherwise.
  step->absent = last && complete && !match.found &&
                 (exact_missing || ((step->dir_respelled || scan_first) && AllAscii(name, n)));
  return match.found;
}

// Reads every entry of the open directory `fd` into the listing (as far as
// it is kept) and into `match`. False when the read failed on the way.
bool DirectoryCache::Scan(int fd, const char* name, size_t n, bool last, LookupStep* step,
                          Listing* listing, Match* match) {
  // glibc's opendir allocates, so the directory is read raw into a buffer
  // on the stack.
  alignas(struct dirent64) char buffer[16384];
  for (;;) {
    const ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got <= 0) return got == 0;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* entry_name = entry->d_name;
      const size_t length = strlen(entry_name);
      // "." and ".." never match: a path's dots are applied to its text.
      if (entry_name[0] == '.' && (length == 1 || (length == 2 && entry_name[1] == '.'))) continue;
      if (length > 255) listing->keep = false;  // not on Linux, where NAME_MAX is 255
      if (listing->keep && Reserve(listing, 2 + length)) {
        char* out = arena_ + listing->end;
        out[0] = static_cast<char>(entry->d_type);
        out[1] = static_cast<char>(length);
        memcpy(out + 2, entry_name, length);
        listing->end += 2 + length;
        ++listing->count;
      }
      if (length == n) match->Consider(fd, entry_name, entry->d_type, name, n, last, step);
    }
  }
}

}  // namespace dos
