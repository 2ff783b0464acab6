#include "dos/directory_cache.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "counting_new.h"
#include "dos/dos_error.h"
#include "dos/drive_map.h"
#include "temp_tree.h"

namespace dos {
namespace {

using dos_test::TempTree;

constexpr int kC = 2;

int64_t HostNs(clockid_t clock) {
  struct timespec now;
  clock_gettime(clock, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// The cache's clock in these tests. Directories are kept only once their
// last change has settled: the clock stands at the time it was made until
// Settle() moves it a settling time past everything made so far, and what
// is made or changed after that is fresh again.
class TestClock : public WallClock {
 public:
  int64_t NowNs() const override { return now_; }
  void Settle() {
    const int64_t made = HostNs(CLOCK_REALTIME);
    now_ = made + DirectoryCache::kSettleNs + 1;
    // The kernel stamps a change by its coarse clock, which may lag this
    // one by a tick: once that has passed too, a change counts as fresh.
    while (HostNs(CLOCK_REALTIME_COARSE) <= made) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  int64_t now_ = HostNs(CLOCK_REALTIME);
};

// A cache over storage of the test's own, so that its counters are the
// test's alone, on a clock of its own.
template <size_t kArenaBytes, size_t kIndexSlots>
struct OwnCache {
  TestClock clock;
  alignas(8) char arena[kArenaBytes];
  uint64_t index[kIndexSlots] = {};
  DirectoryCache cache{arena, kArenaBytes, index, kIndexSlots, &clock};
};

// An own cache whose clock lies a settling time past everything made so far.
template <typename Cache>
std::unique_ptr<Cache> SettledCache() {
  auto cache = std::make_unique<Cache>();
  cache->clock.Settle();
  return cache;
}

using BigCache = OwnCache<1 << 20, 1 << 12>;

// Two maps of one drive: one with a cache, one reading every directory.
struct Maps {
  Maps(const std::string& root, DirectoryCache* cache) {
    EXPECT_TRUE(cached.MapDrive(kC, root));
    EXPECT_TRUE(plain.MapDrive(kC, root));
    EXPECT_TRUE(cached.EnterHostDirectory(root));
    EXPECT_TRUE(plain.EnterHostDirectory(root));
    cached.set_directory_cache(cache);
    plain.set_directory_cache(DirectoryCache::None());
  }
  DriveMap cached;
  DriveMap plain;
};

struct Resolved {
  int error;
  std::string host;
};

Resolved ResolveWith(const DriveMap& map, const char* dos_path) {
  char host[kHostPathMax];
  const int error = map.Resolve(dos_path, host);
  return {error, error == 0 ? std::string(host) : std::string()};
}

struct Case {
  const char* dos_path;
  int error;
  const char* host;  // below the drive's root
};

// An empty file, with the directories above it.
void Touch(const TempTree& t, const std::string& rel) {
  t.Dir(std::filesystem::path(rel).parent_path().string());
  t.File(rel);
}

// Names that differ in case, kinds that differ, links and missing names.
void MakeBoard(const TempTree& tree) {
  tree.Dir("C/files/area0001");
  tree.Dir("C/files/area0002");
  tree.File("C/files/area0002/games.zip");
  tree.File("C/files/area0002/FILES.BBS");
  tree.Dir("C/Mixed");
  tree.File("C/Mixed/readme");
  tree.File("C/Mixed/README");
  tree.File("C/Mixed/ReadMe.Txt");
  tree.File("C/Mixed/readme.txt");
  tree.Dir("C/Kind");
  tree.File("C/Kind/Area");  // a file and a directory that differ in case
  tree.Dir("C/Kind/AREA");
  tree.File("C/Kind/AREA/inside.txt");
  tree.File("C/Kind/sub");  // only a file: no directory on the way
  tree.Dir("C/Links/real");
  tree.File("C/Links/real/x.dat");
  tree.Link("C/Links/Via", "real");
  tree.Link("C/Links/broken", "nowhere");
  tree.Dir("C/Accents");
  tree.File("C/Accents/caf\xe9");  // bytes above 127 are names as they are
  tree.Dir("C/empty");
}

const Case kCases[] = {
    {"C:\\FILES\\AREA0002\\GAMES.ZIP", 0, "files/area0002/games.zip"},
    {"C:\\FILES\\AREA0002\\files.bbs", 0, "files/area0002/FILES.BBS"},
    {"C:\\FILES\\AREA0001\\GAMES.ZIP", 0, "files/area0001/GAMES.ZIP"},  // none: as written
    {"C:\\files\\area0001", 0, "files/area0001"},
    {"C:\\FILES\\AREA0003\\GAMES.ZIP", kPathNotFound, nullptr},
    {"C:\\FILES\\AREA000\\GAMES.ZIP", kPathNotFound, nullptr},  // a prefix is no match
    {"\\MIXED\\README", 0, "Mixed/README"},                     // the exact name first
    {"\\mixed\\readme", 0, "Mixed/readme"},
    {"\\mixed\\Readme", 0, "Mixed/README"},  // none exact: the smallest byte-wise
    {"\\mixed\\README.TXT", 0, "Mixed/ReadMe.Txt"},
    {"\\mixed\\readme.txt", 0, "Mixed/readme.txt"},
    {"\\mixed\\readme.tx", 0, "Mixed/readme.tx"},
    {"\\kind\\area\\INSIDE.TXT", 0, "Kind/AREA/inside.txt"},  // on the way: directories only
    {"\\kind\\Area\\inside.txt", 0, "Kind/AREA/inside.txt"},  // the exact name is a file
    {"\\kind\\area", 0, "Kind/AREA"},
    {"\\kind\\SUB\\x", kPathNotFound, nullptr},
    {"\\kind\\SUB", 0, "Kind/sub"},
    {"\\links\\VIA\\X.DAT", 0, "Links/Via/x.dat"},  // a link to a directory counts
    {"\\links\\BROKEN\\x", kPathNotFound, nullptr},
    {"\\links\\BROKEN", 0, "Links/broken"},
    {"\\accents\\CAF\xe9", 0, "Accents/caf\xe9"},
    {"\\accents\\CAF\xc9", 0, "Accents/CAF\xc9"},  // not a letter a to z
    {"\\empty\\New.Txt", 0, "empty/New.Txt"},
    {"\\empty\\..\\EMPTY\\.\\x", 0, "empty/x"},
};

class DirectoryCacheBoard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tree_ = new TempTree;
    MakeBoard(*tree_);
  }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }
  static std::string Host(const char* rel) { return tree_->Path(std::string("C/") + rel); }
  static TempTree* tree_;
};
TempTree* DirectoryCacheBoard::tree_ = nullptr;

TEST_F(DirectoryCacheBoard, AnswersAsReadingTheDirectoriesDoes) {
  auto own = SettledCache<BigCache>();
  Maps maps(tree_->Path("C"), &own->cache);
  // The third and fourth times in a pass, where the directories on the way
  // of each path are remembered for the next.
  for (int pass = 0; pass < 4; ++pass) {
    if (pass == 2) own->cache.BeginPass();
    for (const Case& c : kCases) {
      const Resolved plain = ResolveWith(maps.plain, c.dos_path);
      const Resolved cached = ResolveWith(maps.cached, c.dos_path);
      EXPECT_EQ(c.error, plain.error) << c.dos_path;
      if (c.error == 0) {
        EXPECT_EQ(Host(c.host), plain.host) << c.dos_path;
      }
      EXPECT_EQ(plain.error, cached.error) << c.dos_path << " pass " << pass;
      EXPECT_EQ(plain.host, cached.host) << c.dos_path << " pass " << pass;
    }
  }
  own->cache.EndPass();
  EXPECT_GT(own->cache.counters().answered, 0);
  // Everything needed was kept: a third pass reads no directory.
  const long reads = own->cache.counters().reads;
  for (const Case& c : kCases) ResolveWith(maps.cached, c.dos_path);
  EXPECT_EQ(reads, own->cache.counters().reads);
}

// Fifteen spellings of one name in a folder, more than a lookup gathers at
// once; in folder k the k-th is the one directory among them. On the way
// to a name below it, that directory must be found wherever it is listed.
TEST(DirectoryCacheSpellings, ADirectoryAmongManySpellingsIsFound) {
  constexpr int kSpellings = 15;
  auto spelling = [](int k) {  // every spelling of abcd but abcd itself
    std::string name = "abcd";
    for (int i = 0; i < 4; ++i) {
      if ((k & (1 << i)) == 0) name[i] = static_cast<char>(name[i] - 'a' + 'A');
    }
    return name;
  };
  TempTree tree;
  for (int folder = 0; folder < kSpellings; ++folder) {
    const std::string dir = "C/Many" + std::to_string(folder) + "/";
    tree.Dir(dir);
    for (int k = 0; k < kSpellings; ++k) {
      if (k == folder) {
        tree.Dir(dir + spelling(k));
      } else {
        tree.File(dir + spelling(k));
      }
    }
  }
  auto own = SettledCache<BigCache>();
  Maps maps(tree.Path("C"), &own->cache);
  for (int round = 0; round < 3; ++round) {
    if (round == 2) own->cache.BeginPass();
    for (int folder = 0; folder < kSpellings; ++folder) {
      const std::string path = "C:\\MANY" + std::to_string(folder) + "\\abcd\\X";
      EXPECT_EQ(tree.Path("C/Many" + std::to_string(folder) + "/" + spelling(folder) + "/X"),
                ResolveWith(maps.cached, path.c_str()).host)
          << path << " round " << round;
    }
  }
  own->cache.EndPass();
  EXPECT_GT(own->cache.counters().answered, 0);
}

int OpenDescriptors() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// A directory opened on the way to the last name is closed however the
// lookup ends: read, answered from its kept names, or never reached.
TEST_F(DirectoryCacheBoard, LookupsLeaveNoDirectoryOpen) {
  auto own = SettledCache<BigCache>();
  Maps maps(tree_->Path("C"), &own->cache);
  // First a name too long for any directory, in one spelled as on disk
  // while nothing is kept.
  std::vector<std::string> paths = {"\\Mixed\\" + std::string(NAME_MAX + 1, 'X')};
  for (const Case& c : kCases) paths.emplace_back(c.dos_path);
  const int before = OpenDescriptors();
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 2) own->cache.BeginPass();
    for (const std::string& path : paths) ResolveWith(maps.cached, path.c_str());
    EXPECT_EQ(before, OpenDescriptors()) << "pass " << pass;
  }
  own->cache.EndPass();
}

// The typical board: the control file in capitals, the disk in lower case.
// A search reads the drive's root and FILES once, and each area once.
TEST(DirectoryCacheSearch, ReadsEachDirectoryOnceASearch) {
  constexpr int kAreas = 300;
  TempTree tree;
  for (const char* kind : {"lower", "EXACT"}) {
    const std::string files = std::string(kind) + (kind[0] == 'l' ? "/files/area" : "/FILES/AREA");
    for (int i = 0; i < kAreas; ++i) tree.Dir(files + std::to_string(1000 + i));
  }
  tree.File("lower/files/area1299/games.zip");
  tree.File("EXACT/FILES/AREA1299/GAMES.ZIP");
  for (const char* kind : {"lower", "EXACT"}) {
    SCOPED_TRACE(kind);
    auto own = SettledCache<BigCache>();
    Maps maps(tree.Path(kind), &own->cache);
    for (int search = 0; search < 2; ++search) {
      for (int i = 0; i < kAreas; ++i) {
        const std::string path = "C:\\FILES\\AREA" + std::to_string(1000 + i) + "\\GAMES.ZIP";
        const Resolved cached = ResolveWith(maps.cached, path.c_str());
        const Resolved plain = ResolveWith(maps.plain, path.c_str());
        ASSERT_EQ(plain.error, cached.error) << path;
        ASSERT_EQ(plain.host, cached.host) << path;
      }
      // Where the names are exact, nothing is read on the way; each area,
      // small, is read once, the one holding the archive too.
      const long reads = kind[0] == 'l' ? 2 + kAreas : kAreas;
      EXPECT_EQ(reads, own->cache.counters().reads) << "search " << search;
    }
  }
}

// The name as written is looked up before a large directory is read, so
// that a board whose names match its control file never reads its large
// areas; a small one is read at once, as reading it costs about the same.
TEST(DirectoryCacheSearch, OnlyASmallDirectoryIsReadForAnExactName) {
  struct Area {
    const char* name;
    int files;
    long reads;
  } areas[] = {{"SMALL", 10, 1}, {"LARGE", 2000, 0}};
  TempTree tree;
  for (const Area& area : areas) {
    tree.Dir(std::string("board/") + area.name);
    for (int i = 0; i < area.files; ++i) {
      tree.File(std::string("board/") + area.name + "/FILE" + std::to_string(10000 + i) + ".ZIP");
    }
  }
  for (const Area& area : areas) {
    SCOPED_TRACE(area.name);
    auto own = SettledCache<BigCache>();
    Maps maps(tree.Path("board"), &own->cache);
    for (int i = 0; i < 3; ++i) {
      const std::string path = std::string("C:\\") + area.name + "\\FILE10001.ZIP";
      EXPECT_EQ(tree.Path(std::string("board/") + area.name + "/FILE10001.ZIP"),
                ResolveWith(maps.cached, path.c_str()).host);
    }
    EXPECT_EQ(area.reads, own->cache.counters().reads);
  }
}

// More directories than the index's first table holds: it grows on the way
// and loses none of them.
TEST(DirectoryCacheSearch, ManyAreasAreAllKeptAsTheIndexGrows) {
  constexpr int kAreas = 2500;
  TempTree tree;
  for (int i = 0; i < kAreas; ++i) tree.Dir("board/files/area" + std::to_string(10000 + i));
  auto own = SettledCache<BigCache>();
  Maps maps(tree.Path("board"), &own->cache);
  for (int search = 0; search < 2; ++search) {
    for (int i = 0; i < kAreas; ++i) {
      const std::string path = "C:\\FILES\\AREA" + std::to_string(10000 + i) + "\\GAMES.ZIP";
      ASSERT_EQ(tree.Path("board/files/area" + std::to_string(10000 + i) + "/GAMES.ZIP"),
                ResolveWith(maps.cached, path.c_str()).host);
    }
    EXPECT_EQ(2 + kAreas, own->cache.counters().reads) << "search " << search;
  }
  EXPECT_EQ(0, own->cache.counters().compactions);
}

// In a pass the root and FILES are checked once, however many areas the
// paths pass through, and the same answers come out.
TEST(DirectoryCacheSearch, APassChecksTheDirectoriesOnTheWayOnce) {
  constexpr int kAreas = 50;
  TempTree tree;
  for (int i = 0; i < kAreas; ++i) tree.Dir("board/files/area" + std::to_string(1000 + i));
  tree.File("board/files/area1049/games.zip");
  auto own = SettledCache<BigCache>();
  Maps maps(tree.Path("board"), &own->cache);
  auto search = [&] {
    for (int i = 0; i < kAreas; ++i) {
      const std::string path = "C:\\FILES\\AREA" + std::to_string(1000 + i) + "\\GAMES.ZIP";
      const Resolved cached = ResolveWith(maps.cached, path.c_str());
      const Resolved plain = ResolveWith(maps.plain, path.c_str());
      ASSERT_EQ(plain.error, cached.error) << path;
      ASSERT_EQ(plain.host, cached.host) << path;
    }
  };
  search();  // reads every directory
  long checks = own->cache.counters().checks;
  search();
  // Without a pass: the root, FILES and the area, for each path.
  EXPECT_EQ(checks + 3 * kAreas, own->cache.counters().checks);
  checks = own->cache.counters().checks;
  own->cache.BeginPass();
  search();
  own->cache.EndPass();
  // In a pass: the root and FILES once, then each area.
  EXPECT_EQ(checks + 2 + kAreas, own->cache.counters().checks);
}

// What a pass remembered is not trusted in the next pass, nor outside one: a
// directory on the way that changed between them is seen.
TEST(DirectoryCacheChange, AChangeBetweenPassesIsSeen) {
  TempTree tree;
  Touch(tree, "board/files/area1/games.zip");
  Touch(tree, "board/files/area2/x");
  auto own = SettledCache<BigCache>();
  Maps maps(tree.Path("board"), &own->cache);
  const char* const kPath = "C:\\FILES\\AREA1\\GAMES.ZIP";
  own->cache.BeginPass();
  EXPECT_EQ(tree.Path("board/files/area1/games.zip"), ResolveWith(maps.cached, kPath).host);
  EXPECT_EQ(tree.Path("board/files/area2/GAMES.ZIP"),
            ResolveWith(maps.cached, "C:\\FILES\\AREA2\\GAMES.ZIP").host);
  own->cache.EndPass();
  // FILES moves away and another takes its place, with the area in other
  // case; then the area itself is swapped for one spelled otherwise again.
  std::filesystem::rename(tree.Path("board/files"), tree.Path("board/files.old"));
  Touch(tree, "board/Files/Area1/Games.Zip");
  for (int in_pass = 0; in_pass < 2; ++in_pass) {
    if (in_pass == 1) own->cache.BeginPass();
    EXPECT_EQ(tree.Path("board/Files/Area1/Games.Zip"), ResolveWith(maps.cached, kPath).host)
        << in_pass;
    EXPECT_EQ(kPathNotFound, ResolveWith(maps.cached, "C:\\FILES\\AREA2\\GAMES.ZIP").error)
        << in_pass;
    own->cache.EndPass();
  }
  std::filesystem::rename(tree.Path("board/Files/Area1"), tree.Path("board/Files/Area1.old"));
  Touch(tree, "board/Files/AREA1/GAMES.zip");
  own->cache.BeginPass();
  EXPECT_EQ(tree.Path("board/Files/AREA1/GAMES.zip"), ResolveWith(maps.cached, kPath).host);
  own->cache.EndPass();
}

// Whether a lookup says the last name is missing: only where the directory's
// names, read or checked just now, hold it in no case.
TEST_F(DirectoryCacheBoard, SaysWhenTheLastNameIsMissing) {
  struct Missing {
    const char* dos_path;
    bool absent;
  };
  const Missing kMissing[] = {
      {"C:\\FILES\\AREA0001\\GAMES.ZIP", true},
      {"C:\\FILES\\AREA0002\\GAMES.ZIP", false},  // games.zip
      {"C:\\FILES\\AREA0002\\games.zip", false},
      {"\\mixed\\README.TX", true},
      {"\\kind\\sub", false},  // a file, which counts as the last name
      {"\\empty\\New.Txt", true},
      {"\\links\\broken", false},     // a link, though it leads nowhere
      {"\\accents\\CAF\xc9", false},  // beyond a to z: only an open can tell
  };
  auto own = SettledCache<BigCache>();
  Maps maps(tree_->Path("C"), &own->cache);
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 2) own->cache.BeginPass();
    for (const Missing& m : kMissing) {
      for (const DriveMap* map : {&maps.cached, &maps.plain}) {
        char host[kHostPathMax];
        bool absent = !m.absent;
        ASSERT_EQ(0, map->Resolve(m.dos_path, host, &absent)) << m.dos_path;
        EXPECT_EQ(m.absent, absent) << m.dos_path << " pass " << pass;
        if (m.absent) {
          EXPECT_NE(0, access(host, F_OK)) << host;
        }
      }
    }
  }
  own->cache.EndPass();
}

// Each change is made in a directory of its own, and the path resolved
// before and after it.
struct Change {
  const char* dos_path;
  const char* before;  // host path below the root, or nullptr for error 3
  std::function<void(const TempTree&, const std::string&)> make;
  const char* after;
};

const Change kChanges[] = {
    {"\\ADD\\README", "add/Readme", [](auto& t, auto& d) { Touch(t, d + "/README"); },
     "add/README"},
    {"\\SMALLER\\ReadMe", "smaller/readme", [](auto& t, auto& d) { Touch(t, d + "/README"); },
     "smaller/README"},
    {"\\GONE\\GAMES.ZIP", "gone/games.zip",
     [](auto& t, auto& d) { std::filesystem::remove(t.Path(d + "/games.zip")); }, "gone/GAMES.ZIP"},
    {"\\NEW\\GAMES.ZIP", "new/GAMES.ZIP", [](auto& t, auto& d) { Touch(t, d + "/games.zip"); },
     "new/games.zip"},
    {"\\RENAMED\\OLD", "renamed/Old",
     [](auto& t, auto& d) { std::filesystem::rename(t.Path(d + "/Old"), t.Path(d + "/oLD")); },
     "renamed/oLD"},
    {"\\UNDER\\SUB\\X", "under/sub/X",
     [](auto& t, auto& d) { std::filesystem::remove_all(t.Path(d + "/sub")); }, nullptr},
    {"\\KIND\\AREA\\X", "kind/area/X",
     [](auto& t, auto& d) {
       std::filesystem::remove_all(t.Path(d + "/area"));
       Touch(t, d + "/area");
     },
     nullptr},
    {"\\SWAP\\AREA\\X.TXT", "swap/area/x.txt",
     [](auto& t, auto& d) {
       std::filesystem::rename(t.Path(d + "/area"), t.Path(d + "/area.old"));
       t.Dir(d + "/area");
       Touch(t, d + "/area/X.Txt");
     },
     "swap/area/X.Txt"},
    // The directory that holds the link does not change; its target does.
    {"\\LINK\\VIA\\X", "link/via/X",
     [](auto& t, auto& d) {
       std::filesystem::remove_all(t.Path(d + ".target"));
       Touch(t, d + ".target");
     },
     nullptr},
};

void MakeChangeTree(const TempTree& t, const std::string& root) {
  t.Dir(root);
  Touch(t, root + "/add/Readme");
  Touch(t, root + "/smaller/readme");
  Touch(t, root + "/gone/games.zip");
  t.Dir(root + "/new");
  Touch(t, root + "/renamed/Old");
  t.Dir(root + "/under/sub");
  t.Dir(root + "/kind/area");
  Touch(t, root + "/swap/area/x.txt");
  t.Dir(root + "/link.target");
  t.Dir(root + "/link");
  t.Link(root + "/link/via", "../link.target");
}

TEST(DirectoryCacheChange, AChangedDirectoryIsReadAfresh) {
  TempTree tree;
  // "soon": resolved again at once, while the change is fresh; "later":
  // once it has settled, so that only the stamp shows it.
  for (const char* root : {"soon", "later"}) {
    MakeChangeTree(tree, root);
  }
  auto own = SettledCache<BigCache>();
  Maps soon(tree.Path("soon"), &own->cache);
  Maps later(tree.Path("later"), &own->cache);
  auto check = [&](const Maps& maps, const std::string& root, const char* when, bool before) {
    for (const Change& c : kChanges) {
      const char* want = before ? c.before : c.after;
      for (int twice = 0; twice < 2; ++twice) {
        const Resolved cached = ResolveWith(maps.cached, c.dos_path);
        const Resolved plain = ResolveWith(maps.plain, c.dos_path);
        EXPECT_EQ(want != nullptr ? 0 : kPathNotFound, cached.error) << c.dos_path << " " << when;
        if (want != nullptr) {
          EXPECT_EQ(tree.Path(root + "/" + want), cached.host) << c.dos_path << " " << when;
        }
        EXPECT_EQ(plain.error, cached.error) << c.dos_path << " " << when;
        EXPECT_EQ(plain.host, cached.host) << c.dos_path << " " << when;
      }
    }
  };
  check(soon, "soon", "before", true);
  check(later, "later", "before", true);
  for (const char* root : {"soon", "later"}) {
    for (const Change& c : kChanges) {
      std::string dir = root;
      dir += "/";
      for (const char* p = c.before; *p != '/'; ++p) dir += *p;
      c.make(tree, dir);
    }
  }
  check(soon, "soon", "right after the change", false);
  own->clock.Settle();
  check(later, "later", "once the change has settled", false);
}

TEST(DirectoryCacheChange, AFreshDirectoryIsNotKept) {
  TempTree tree;
  Touch(tree, "board/Fresh/games.zip");
  auto own = std::make_unique<BigCache>();
  Maps maps(tree.Path("board"), &own->cache);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tree.Path("board/Fresh/games.zip"),
              ResolveWith(maps.cached, "\\FRESH\\GAMES.ZIP").host);
  }
  // Three lookups, two directories each (the root and Fresh), none kept.
  EXPECT_EQ(6, own->cache.counters().reads);
  EXPECT_EQ(0, own->cache.counters().kept);
}

// A small arena: directories used longest ago make room, and the one every
// path passes through stays; a directory too big for the arena is read
// every time.
TEST(DirectoryCacheRoom, TheDirectoriesUsedLongestAgoMakeRoom) {
  constexpr int kAreas = 200;
  TempTree tree;
  // Each area holds names of its own, so that an area answered with
  // another one's names, or with names lost while room was made, shows.
  auto area = [](int i) { return "area" + std::to_string(1000 + i); };
  const char* const kKinds[] = {".Bbs", ".Zip", ".Txt"};
  for (int i = 0; i < kAreas; ++i) {
    for (const char* kind : kKinds) Touch(tree, "board/files/" + area(i) + "/" + area(i) + kind);
  }
  for (int i = 0; i < 100; ++i) Touch(tree, "board/big/file" + std::to_string(1000 + i));

  auto own = SettledCache<OwnCache<8192, 256>>();
  Maps maps(tree.Path("board"), &own->cache);
  // The second search goes backwards, so that it meets the areas kept last
  // first, among them those read while room was being made.
  for (int search = 0; search < 2; ++search) {
    const long answered = own->cache.counters().answered;
    for (int k = 0; k < kAreas; ++k) {
      const int i = search == 0 ? k : kAreas - 1 - k;
      for (const char* kind : kKinds) {
        std::string path = "C:\\FILES\\" + area(i) + "\\" + area(i) + kind;
        for (char& c : path) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        const Resolved cached = ResolveWith(maps.cached, path.c_str());
        ASSERT_EQ(tree.Path("board/files/" + area(i) + "/" + area(i) + kind), cached.host)
            << search;
      }
    }
    if (search == 0) {
      // Room was made several times, and never by dropping the root or FILES.
      EXPECT_GT(own->cache.counters().compactions, 2);
      EXPECT_EQ(2 + kAreas, own->cache.counters().reads);
    } else {
      // The root and FILES for each path, and some areas besides.
      EXPECT_GT(own->cache.counters().answered - answered, 2 * 3 * kAreas);
    }
  }

  auto tiny = SettledCache<OwnCache<1024, 16>>();
  Maps small(tree.Path("board"), &tiny->cache);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tree.Path("board/big/file1042"), ResolveWith(small.cached, "\\BIG\\FILE1042").host);
    EXPECT_EQ(tree.Path("board/big/FILE"), ResolveWith(small.cached, "\\BIG\\FILE").host);
  }
  // The root is kept; big, read for each lookup, is not.
  EXPECT_EQ(1 + 6, tiny->cache.counters().reads);
}

TEST(DirectoryCacheRoom, LookupsAllocateNothing) {
  TempTree tree;
  MakeBoard(tree);
  for (int i = 0; i < 100; ++i) tree.Dir("C/files/many" + std::to_string(1000 + i));
  auto own = SettledCache<OwnCache<4096, 32>>();  // small: it makes room too
  Maps maps(tree.Path("C"), &own->cache);
  DriveMap shared;
  ASSERT_TRUE(shared.MapDrive(kC, tree.Path("C")));
  ASSERT_TRUE(shared.EnterHostDirectory(tree.Path("C")));

  const long counting = dos_test::AllocationCount();
  delete new std::string(64, 'x');
  ASSERT_GT(dos_test::AllocationCount(), counting) << "the counting operator new is not in use";
  char host[kHostPathMax];
  char path[64];
  const long before = dos_test::AllocationCount();
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : kCases) {
      maps.cached.Resolve(c.dos_path, host);
      shared.Resolve(c.dos_path, host);
    }
    for (int i = 0; i < 100; ++i) {
      snprintf(path, sizeof path, "\\FILES\\MANY%d\\GAMES.ZIP", 1000 + i);
      maps.cached.Resolve(path, host);
      shared.Resolve(path, host);
    }
  }
  EXPECT_EQ(before, dos_test::AllocationCount());
  EXPECT_GT(own->cache.counters().kept, 0);
  EXPECT_GT(own->cache.counters().answered, 0);
  EXPECT_GT(own->cache.counters().compactions, 0);
}

}  // namespace
}  // namespace dos
