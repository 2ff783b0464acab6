// The self-extractor: reads the ZIP appended to its own file and extracts
// (or tests) every member into the current directory.
#include "sfx/stub/decoders.h"
#include "sfx/stub/dos.h"
#include "sfx/stub/dos_name.h"
#include "sfx/stub/stream.h"
#include "sfx/stub/text.h"
#include "sfx/stub/workspace.h"
#include "sfx/stub/zip_directory.h"
#include "zip/zip_format.h"

namespace sfx {

// Shared by the decoders, and its inflate window also serves as a plain buffer for OpenZip and
// CopyStored. This works because only one of them runs at a time.
Workspace work;

namespace {

// The first three values rise with severity, which Failed relies on when it only ever raises the
// errorlevel.
enum Errorlevel : uint8_t {
  kAllDone = 0,
  kMemberFailed = 1,   // a member damaged, unsupported, encrypted or refused
  kArchiveFailed = 2,  // our own file unreadable or no ZIP, or a write failed
  kBadOption = 3,
};

// Must start zeroed: an empty `bad` means that no unknown word was met. Only the first such word
// is kept, cut to 15 characters.
struct Options {
  bool overwrite;
  bool test;
  bool help;
  char bad[16];
};

char own_path[128];
int zip_handle;
// Our own file's name when it lies in the current directory (else empty):
// a member of that name would overwrite the archive being read.
char own_name_here[13];
// The members' own 8.3 names given so far in this run.
LargeNameSet given;

// The command tail in the PSP: a length byte at 80h, the text from 81h.
void ReadOptions(Options* o) {
  uint8_t n = FarByte(psp_segment, 0x80);
  // Keeps the last offset read at 81h + 125 = FEh, within the 256 bytes of the PSP.
  if (n > 126) n = 126;
  for (uint8_t i = 0; i < n; ++i) {
    char c = static_cast<char>(FarByte(psp_segment, static_cast<uint16_t>(0x81 + i)));
    if (c == ' ' || c == '\t') continue;
    // One word: an option letter after - or /.
    uint8_t start = i;
    // Moves i to the word's last character; 82h + i is the one after it. For " -t", start is 1 and
    // i ends at 2, giving length 2.
    while (i + 1 < n) {
      char d = static_cast<char>(FarByte(psp_segment, static_cast<uint16_t>(0x82 + i)));
      if (d == ' ' || d == '\t') break;
      ++i;
    }
    uint8_t length = static_cast<uint8_t>(i - start + 1);
    char word[3] = {c, 0, 0};
    // The second character is fetched only for two-character words, so "-" and "-test" both end up
    // in `bad`.
    if (length == 2)
      word[1] = static_cast<char>(FarByte(psp_segment, static_cast<uint16_t>(0x82 + start)));
    char letter = word[1] >= 'a' && word[1] <= 'z' ? static_cast<char>(word[1] - 32) : word[1];
    bool option = length == 2 && (c == '-' || c == '/');
    if (option && letter == 'O') {
      o->overwrite = true;
    } else if (option && letter == 'T') {
      o->test = true;
    } else if (option && (letter == '?' || letter == 'H')) {
      o->help = true;
    } else if (o->bad[0] == 0) {
      uint8_t k = 0;
      for (uint8_t j = start; j <= i && k < sizeof o->bad - 1; ++j) {
        o->bad[k++] = static_cast<char>(FarByte(psp_segment, static_cast<uint16_t>(0x81 + j)));
      }
      o->bad[k] = 0;
    }
  }
}

// Our own path: after the environment strings (ended by an empty one) and
// a word holding 1.
bool FindOwnPath() {
  uint16_t env =
      static_cast<uint16_t>(FarByte(psp_segment, 0x2C) | (FarByte(psp_segment, 0x2D) << 8));
  if (env == 0) return false;
  uint16_t at = 0;
  // Stops on the first of two zero bytes. With "A=1" as the only string, that is offset 3; the
  // second zero and the word follow, and the path starts at 3 + 4 = 7.
  while (FarByte(env, at) != 0 || FarByte(env, static_cast<uint16_t>(at + 1)) != 0) {
    if (++at > 32767) return false;
  }
  at = static_cast<uint16_t>(at + 4);
  uint8_t n = 0;
  for (char c; (c = static_cast<char>(FarByte(env, at))) != 0; ++at) {
    // A path that does not fit is refused, as a shortened one would name some other file.
    if (n == sizeof own_path - 1) return false;
    own_path[n++] = c;
  }
  own_path[n] = 0;
  return n != 0;
}

bool SameLetters(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
    char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
    if (x != y) return false;
  }
  // Equal only when both strings end together, so "AB" does not match "ABC".
  return *a == *b;
}

void NoteOwnNameHere() {
  char here[68];
  // On failure own_name_here stays empty, which Refusal takes as no name to compare.
  if (!DosCurrentDirectory(here)) return;
  uint8_t slash = 0;
  for (uint8_t i = 0; own_path[i] != 0; ++i) {
    if (own_path[i] == '\\') slash = i;
  }
  const char* name = own_path + slash + 1;
  uint8_t length = 0;
  while (name[length] != 0) ++length;
  // The directory part of our path, as "X:\PATH" (the root keeps its \).
  char dir[sizeof own_path];
  // "C:\SFX.EXE" has its backslash at 2 and gives "C:\"; "C:\BIN\SFX.EXE" has it at 6 and gives
  // "C:\BIN". This matches the form DosCurrentDirectory returns.
  uint8_t n = slash == 2 ? 3 : slash;
  for (uint8_t i = 0; i < n; ++i) dir[i] = own_path[i];
  dir[n] = 0;
  if (length < sizeof own_name_here && SameLetters(dir, here)) {
    for (uint8_t i = 0; i <= length; ++i) own_name_here[i] = name[i];
  }
}

void Usage() {
  PrintLine("Usage: program [-o] [-t]");
  PrintLine("  (none)  extract every file into the current directory, asking before replacing one");
  PrintLine("  -o      replace existing files without asking");
  PrintLine("  -t      test every file, writing nothing");
  PrintLine("  -?      show this text");
}

const char* MethodName(uint16_t method) {
  switch (method) {
    case zip::kTokenized:
      return "Tokenizd";
    case zip::kDeflate64:
      return "Deflat64";
    case zip::kTerseOld:
      return "Terse";
    case zip::kBzip2:
      return "BZip2";
    case zip::kLzma:
      return "LZMA";
    case zip::kZstd:
      return "Zstd";
    case zip::kXz:
      return "XZ";
    case zip::kJpeg:
      return "JPEG";
    case zip::kWavPack:
      return "WavPack";
    case zip::kPpmd:
      return "PPMd";
    case zip::kAes:
      return "AES";
  }
  return nullptr;
}

// Also the test for supported methods: null makes Refusal turn the member away. A method added
// here needs a case in Decode too, whose last lines take any other method for Reduce.
const char* Verb(uint16_t method) {
  switch (method) {
    case zip::kStored:
      return " Extracting: ";
    case zip::kShrunk:
      return "Unshrinking: ";
    case zip::kImploded:
      return "  Exploding: ";
    case zip::kDeflated:
      return "  Inflating: ";
  }
  return method >= zip::kReduced1 && method <= zip::kReduced4 ? "  Expanding: " : nullptr;
}

Result Decode(const Member& m) {
  switch (m.method) {
    case zip::kStored:
      StartOutput(out.handle, m.size, work.inflate.window, sizeof work.inflate.window, false);
      return CopyStored();
    case zip::kShrunk:
      StartOutput(out.handle, m.size, work.shrink.ring, sizeof work.shrink.ring, false);
      return Unshrink();
    case zip::kImploded:
      StartOutput(out.handle, m.size, work.explode.window, sizeof work.explode.window, true);
      return Explode((m.flags & zip::kFlagImplode8kWindow) != 0,
                     (m.flags & zip::kFlagImplode3Trees) != 0);
    case zip::kDeflated:
      StartOutput(out.handle, m.size, work.inflate.window, sizeof work.inflate.window, false);
      return Inflate();
  }
  StartOutput(out.handle, m.size, work.reduce.window, sizeof work.reduce.window, true);
  return Unreduce(static_cast<uint8_t>(m.method - zip::kReduced1 + 1));
}

// Asks on the console, answers from standard input: true for Y.
bool AskOverwrite(const char* dos) {
  PrintTo(kStderr, "Overwrite ");
  PrintTo(kStderr, dos);
  PrintTo(kStderr, " (Y/N)?");
  char answer = 0, c;
  // The first character that is no blank decides, but the whole line is read, so that the rest of
  // "yes" does not answer the next question. End of input or a read error before any answer counts
  // as no.
  while (DosRead(kStdin, &c, 1) == 1 && c != '\n') {
    if (answer == 0 && c != ' ' && c != '\r') answer = c;
  }
  PrintTo(kStderr, "\r\n");
  return answer == 'y' || answer == 'Y';
}

// A file the user chose to keep is counted in neither `done` nor `failed`.
struct Totals {
  uint32_t done, failed;
  uint8_t errorlevel;
};

void Failed(Totals* t) {
  NewLine();
  ++t->failed;
  // A later, milder failure must not lower an errorlevel already set.
  if (t->errorlevel < kMemberFailed) t->errorlevel = kMemberFailed;
}

void Fail(Totals* t, const char* problem) {
  Print("  -- ");
  Print(problem);
  Failed(t);
}

// The member's line: what is done, the DOS name, and the stored name when
// it had to be mapped.
void StartLine(const char* verb, const char* dos, const char* last, bool mapped) {
  Print(verb);
  // `dos` is empty only for a name that is unusable, and then the stored name is shown instead.
  PrintShown(dos[0] != 0 ? dos : last);
  if (mapped) {
    Print(" (");
    PrintShown(last);
    Print(")");
  }
}

// Why a member cannot be extracted at all, or null; the unsupported
// method's name is then in `method`.
const char* Refusal(const Member& m, const char* dos, bool testing) {
  if (dos[0] == 0) return "no usable file name, skipped";
  // Encryption comes before the method test, since Verb knows no AES and would have it reported as
  // unsupported.
  if ((m.flags & (zip::kFlagEncrypted | zip::kFlagStrongEncryption)) != 0 ||
      m.method == zip::kAes) {
    return "encrypted, skipped";
  }
  if (Verb(m.method) == nullptr) return "unsupported compression method";
  // Testing writes nothing, so there the program's own name is no obstacle.
  if (!testing && own_name_here[0] != 0 && SameLetters(dos, own_name_here)) {
    return "the name of this program's own file, skipped (run it from another directory)";
  }
  return nullptr;
}

// Whether a member listed before the record at `here` has the 8.3 name
// `dos` of its own (a mapped name never equals one).
bool EarlierMemberNamed(const char* dos, uint32_t here) {
  uint32_t resume = DirectoryPosition();
  RewindDirectory();
  Member m;
  LastPart other;
  bool damaged, found = false;
  char own[13];
  while (!found && DirectoryPosition() < here && NextMember(&m, &other, &damaged)) {
    found = !m.is_directory && !other.non_ascii && IsDosName(other.text, own) && SameName(own, dos);
  }
  SetDirectoryPosition(resume);
  return found;
}

// A name an earlier member of this run was given: the file there is its,
// so this member gets a name of its own (one that was in the directory
// before the run is still replaced). The names given and the file being
// there rule out most names before the directory is looked through.
bool GivenBefore(const char* dos, uint32_t here) {
  uint16_t attributes;
  return given.MayHold(dos) && DosExists(dos, &attributes) && EarlierMemberNamed(dos, here);
}

// Extracts or tests one member (its directory record at `here`); false
// when nothing more can be done (a write failed).
bool DoMember(const Member& m, const LastPart& name, uint32_t here, const Options& o, Totals* t) {
  const char* last = name.text;
  char dos[13];
  bool mapped = false;
  if (IsUnusable(last)) {
    dos[0] = 0;
  } else if (name.non_ascii || !IsDosName(last, dos) || (!o.test && GivenBefore(dos, here))) {
    MapToDosName(last, dos);
    mapped = true;
  }
  // Whatever drivers are installed, a device's name is no file.
  while (dos[0] != 0 && DosIsDevice(dos)) {
    MapToDosName(last, dos);
    mapped = true;
  }
  if (!mapped) given.Add(dos);
  const char* verb = o.test ? "    Testing: " : Verb(m.method);
  if (const char* why = Refusal(m, dos, o.test)) {
    StartLine(verb != nullptr ? verb : "   Skipping: ", dos, last, mapped);
    Print("  -- ");
    Print(why);
    if (Verb(m.method) == nullptr) {
      const char* name = MethodName(m.method);
      Print(" (");
      if (name != nullptr) {
        Print(name);
      } else {
        Print("Unk:");
        PrintNumber(m.method);
      }
      Print(")");
    }
    Failed(t);
    return true;
  }
  out.handle = -1;
  if (!o.test) {
    uint16_t attributes;
    if (DosExists(dos, &attributes)) {
      if (attributes & kAttrDirectory) {
        StartLine("   Skipping: ", dos, last, mapped);
        Fail(t, "a directory has that name");
        return true;
      }
      if (!o.overwrite && !AskOverwrite(dos)) {
        StartLine("    Keeping: ", dos, last, mapped);
        NewLine();
        return true;
      }
    }
  }
  StartLine(verb, dos, last, mapped);
  if (!SeekToData(m)) {
    Fail(t, "the member's local header is damaged");
    return true;
  }
  if (!o.test) {
    out.handle = DosCreate(dos);
    if (out.handle < 0) {
      Fail(t, "cannot create the file");
      return true;
    }
  }
  StartInput(zip_handle, m.packed);
  Result r = Decode(m);
  if (r == kOk && Total() <= out.declared) FlushRing();
  const char* problem = nullptr;
  if (out.write_failed) {
    problem = "write error (is the disk full?)";
  } else if (r == kReadFailed) {
    problem = "read error, or the archive is truncated";
  } else if (r == kCorrupt) {
    problem = "the compressed data is damaged";
  } else if (Total() != out.declared) {
    problem = "length differs from the directory";
  } else if (Crc() != m.crc) {
    problem = "CRC error";
  }
  if (out.handle >= 0) {
    if (problem == nullptr) DosSetFileTime(out.handle, m.time, m.date);
    if (!DosClose(out.handle) && problem == nullptr) problem = "write error (is the disk full?)";
    // A damaged file is not kept, so that nothing passes it on as good.
    if (problem != nullptr) DosDelete(dos);
  }
  if (problem != nullptr) {
    Fail(t, problem);
    if (out.write_failed) {
      t->errorlevel = kArchiveFailed;
      return false;
    }
    return true;
  }
  if (o.test) Print("  OK");
  NewLine();
  ++t->done;
  return true;
}

}  // namespace

extern "C" uint8_t StubMain() {
  Options o = {};
  ReadOptions(&o);
  if (o.bad[0] != 0) {
    Print("Unknown option ");
    PrintLine(o.bad);
    Usage();
    return kBadOption;
  }
  if (o.help) {
    Usage();
    return kAllDone;
  }
  MakeCrcTable();
  if (!FindOwnPath()) {
    PrintLine("Cannot find the path of this program (DOS 3 or later is needed)");
    return kArchiveFailed;
  }
  int handle = DosOpenRead(own_path);
  if (handle < 0) {
    Print(own_path);
    PrintLine(": cannot open this program's own file");
    return kArchiveFailed;
  }
  zip_handle = handle;
  NoteOwnNameHere();
  OpenResult opened = OpenZip(handle, work.inflate.window);
  if (opened != OpenResult::kOk) {
    Print(own_path);
    PrintLine(opened == OpenResult::kReadFailed ? ": read error"
              : opened == OpenResult::kNotZip   ? ": no ZIP archive is attached to this program"
              : opened == OpenResult::kTooLarge ? ": the archive is too large for DOS"
                                                : ": the central directory is damaged");
    return kArchiveFailed;
  }

  // First the names that are 8.3 names already, so that no mapped name
  // takes one of them.
  Member m;
  LastPart name;
  bool damaged;
  char dos[13];
  // On the way, where each member lies, and how many there are.
  StartLayout();
  uint32_t count = 0;
  while (NextMember(&m, &name, &damaged)) {
    ++count;
    NoteLayout(m);
    if (!m.is_directory && !name.non_ascii && IsDosName(name.text, dos)) Take(dos);
  }
  Layout layout = JudgeLayout();
  if (layout != Layout::kApart || (!damaged && !CountAgrees(count))) {
    Print(own_path);
    PrintLine(layout == Layout::kOverlapping     ? ": members overlap one another, refused"
              : layout == Layout::kTooManyToSort ? ": too many members out of order to check"
                                                 : ": the central directory is damaged");
    return kArchiveFailed;
  }
  RewindDirectory();
  given.Start();
  Totals t = {};
  for (;;) {
    uint32_t here = DirectoryPosition();
    if (!NextMember(&m, &name, &damaged)) break;
    if (m.is_directory) continue;
    if (!DoMember(m, name, here, o, &t)) break;
  }
  if (damaged) {
    PrintLine("The central directory is damaged: the members after this point are lost");
    t.errorlevel = kArchiveFailed;
  }
  PrintNumber(t.done);
  Print(t.done == 1 ? " file" : " files");
  Print(o.test ? " tested OK" : " extracted");
  if (t.failed != 0) {
    Print(", ");
    PrintNumber(t.failed);
    Print(" failed");
  }
  NewLine();
  DosClose(handle);
  return t.errorlevel;
}

}  // namespace sfx
