/*
 * Builds archives for the end-to-end tests and checks converted ones with programs other than the
 * door's. The table of choices ties each menu letter to the extension it makes, the program it
 * needs and the extractors that must read the result. A test makes a zip, feeds the door the typed
 * input for a choice, then has the output unpacked into a map from member name to bytes, compared
 * with what went in. The maps hold upper-case base names without directories, so members must
 * differ by more than case or path.
 */
#include "e2e/real_archives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "arc_test_util.h"
#include "dos/ascii_case.h"
#include "dosbox.h"

namespace quarlo_test {

bool IsExecutable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// mkdtemp overwrites the XXXXXX inside the string's own buffer, so the pattern comes back as the
// real name; an empty string means no directory was made.
std::string TempDir() {
  std::string pattern = "/tmp/quarlo-extract-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

// The path goes to the shell in single quotes, so it must not contain one itself.
void RemoveTree(const std::string& dir) {
  std::string command = "rm -rf '" + dir + "'";
  if (system(command.c_str()) != 0) std::perror("rm");
}

// Adds to the map without clearing it. Subdirectories are flattened: SUB/a.txt is filed as A.TXT,
// and a later file of the same name replaces an earlier one. A directory that cannot be opened
// adds nothing.
void ReadTree(const std::string& dir, Files* files) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    struct stat st;
    // lstat does not follow links, so a symbolic link an extractor left is neither entered nor
    // counted as a member.
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ReadTree(path, files);
    } else if (S_ISREG(st.st_mode)) {
      (*files)[dos::Upcase(name)] = ReadHostFile(path);
    }
  }
  closedir(d);
}

const Extractor kNomarch = {"nomarch", "/usr/bin/nomarch", "nomarch -U '%s'", false};
// With /dev/null as input, a question from the tool meets end of file instead of holding up the
// test.
const Extractor kArc = {"arc", "/usr/bin/arc", "arc x '%s' </dev/null", false};
const Extractor kLhasa = {"lhasa", "/usr/bin/lhasa", "lhasa xf '%s'", false};
const Extractor kBsdtar = {"bsdtar", "/usr/bin/bsdtar", "bsdtar -xf '%s'", false};
const Extractor kUnzip = {"unzip", "/usr/bin/unzip", "unzip -qo '%s'", false};
// The closing true has ExtractWith split the archive and run this tool once for each member.
const Extractor kUnar = {"unar", "/usr/bin/unar", "unar -q -D '%s'", true};

// Runs the tool inside a fresh directory and collects what it leaves there. One failing part
// clears ok, but the remaining parts still run, so the log and the files show everything that came
// out. The log pointer may be null; ok may not.
Files ExtractWith(const Extractor& tool, const std::string& archive, bool* ok, std::string* log) {
  Files files;
  std::string dir = TempDir();
  std::vector<std::string> parts = {archive};
  if (tool.member_by_member) {
    parts.clear();
    for (const std::string& member : arc_test::SplitMembers(ReadHostFile(archive))) {
      // Parts and the log are named beside the directory (dir.part0, dir.part1, dir.log), not in
      // it, or ReadTree would take them for members.
      parts.push_back(dir + ".part" + std::to_string(parts.size()));
      std::ofstream(parts.back(), std::ios::binary) << member;
    }
  }
  *ok = true;
  std::string all_logs;
  for (const std::string& part : parts) {
    char command[1024];
    std::snprintf(command, sizeof command, tool.command, part.c_str());
    std::string line = "cd '" + dir + "' && (" + command + ") >'" + dir + ".log' 2>&1";
    if (system(line.c_str()) != 0) *ok = false;
    all_logs += ReadHostFile(dir + ".log");
    std::remove((dir + ".log").c_str());
    // Only the split parts are temporary; the caller's archive stays.
    if (part != archive) std::remove(part.c_str());
  }
  if (log != nullptr) *log = all_logs;
  ReadTree(dir, &files);
  RemoveTree(dir);
  return files;
}

const std::vector<Choice>& Choices() {
  static const std::vector<Choice> choices = {
      {"S", ".ARC", "pak", {kNomarch, kArc}},
      {"P", ".PAK", "pak", {kUnar}},
      {"L", ".LZH", "lharc", {kLhasa, kBsdtar}},
      {"E", ".EXE", "zip2exe", {kUnzip}},
  };
  return choices;
}

std::string Program(const std::string& name) { return BuildDir() + "/libexec/" + name; }

std::string MissingPrograms() {
  std::string missing;
  std::vector<std::string> programs = {BuildDir() + "/quarlo-command", Program("pkunzip")};
  for (const Choice& c : Choices()) programs.push_back(Program(c.program));
  for (const std::string& p : programs) {
    if (!IsExecutable(p) && missing.find(p) == std::string::npos) missing += p + " ";
  }
  return missing;
}

std::string MissingTools() {
  std::string missing;
  for (const Choice& c : Choices()) {
    for (const Extractor& tool : c.tools) {
      if (!IsExecutable(tool.program) && missing.find(tool.program) == std::string::npos) {
        missing += std::string(tool.program) + " ";
      }
    }
  }
  if (!IsExecutable("/usr/bin/zip")) missing += "/usr/bin/zip ";
  if (sfx_test::DosBox().empty()) missing += "dosbox ";
  return missing;
}

// A linear congruential generator modulo 2^32, so a seed gives the same bytes on every run. The
// top byte is taken because the low bits repeat after short periods. Seed 1 becomes 0x41C67EA6,
// and the first byte is 0x41.
std::string NoiseBytes(size_t n, uint32_t seed) {
  std::string bytes(n, '\0');
  for (char& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// Covers short text, bytes that hardly compress, long repetitive text and an empty member; the
// seed changes only NOISE.BIN.
Files InfoZipMembers(uint32_t seed) {
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "Line " + std::to_string(i % 97) + " of a long text.\r\n";
  return {{"README.TXT", "Welcome to the board.\r\nRead me first.\r\n"},
          {"NOISE.BIN", NoiseBytes(40000, seed)},
          {"LONG.TXT", text},
          {"EMPTY.DAT", ""}};
}

// Zipping from inside the source directory stores bare names. With no members that directory is
// never written, so cd fails and the result is false.
bool MakeInfoZip(const ScratchBoard& board, const std::string& zip_rel, const Files& members) {
  std::string src = "zip-src-" + std::to_string(getpid()) + "-" + std::to_string(rand());
  for (const auto& [name, bytes] : members) board.Write(src + "/" + name, bytes);
  std::string command = "cd '" + board.Path(src) + "' && zip -q -X '" + board.Path(zip_rel) +
                        "' * && rm -rf '" + board.Path(src) + "'";
  return system(command.c_str()) == 0;
}

std::string InfoZipKept(const Files& members) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a over each name and its bytes
  auto mix = [&hash](const std::string& text) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    // Mixing in the length marks where each text ends, so AB followed by C hashes differently from
    // A followed by BC.
    hash = (hash ^ text.size()) * 1099511628211ull;
  };
  for (const auto& [name, bytes] : members) {
    mix(name);
    mix(bytes);
  }
  char name[32];
  std::snprintf(name, sizeof name, "/%016llx.ZIP", static_cast<unsigned long long>(hash));
  const std::string dir = BuildDir() + "/test-fixtures";
  const std::string path = dir + name;
  // The key covers names and bytes only: after a change to the zip command in MakeInfoZip, kept
  // archives are still served until deleted.
  std::string zip = ReadHostFile(path);
  if (!zip.empty()) return zip;
  ScratchBoard maker;
  if (!MakeInfoZip(maker, "MADE.ZIP", members)) return "";
  zip = maker.Read("MADE.ZIP");
  // Whole or not at all, for the processes that make it at the same time.
  mkdir(dir.c_str(), 0755);
  const std::string part = path + "." + std::to_string(getpid());
  // The unnamed stream closes at the end of this statement, so the bytes are written out before
  // the rename puts the file in place.
  std::ofstream(part, std::ios::binary) << zip;
  std::rename(part.c_str(), path.c_str());
  return zip;
}

// The legacy PKZIP 1.10 archive with Imploded members, and its members as
// Info-ZIP unzip (which reads Implode) gives them.
std::string LegacyImploded() {
  std::string dir = LegacyDir();
  return dir.empty() ? "" : dir + "/PKZ110EI.ZIP";
}

std::string ConvertInput(const Choice& c, const std::string& name) {
  return std::string(c.letter) + "\r\n" + name + "\r\n\r\nq\r\n";
}

std::string CompletionLine(const Choice& c, const std::string& name) {
  if (std::string(c.letter) == "E") {
    return "          The file is " + name + ".EXE, but is not listed.\r\n";
  }
  return "          Conversion complete, file is " + name + c.ext + ".\r\n";
}

std::string FailureLine(const Choice& c, const std::string& name) {
  return "          Conversion failed, no " + name + c.ext + " was made.\r\n";
}

std::string FinalLine(const Choice& c) {
  return std::string(c.letter) == "E" ? "          Hit Enter to continue\r\n"
                                      : "                 Press [ENTER] to continue\r\n";
}

FilesBoard::FilesBoard() : DoorBoard(0, 10) {
  Write("VEDEZIDA.CTL", "C:\\FILES 0 Files\r\n");
  MakeDir("FILES");
}

RunResult FilesBoard::Convert(const Choice& c, const std::string& name, RunOptions options) const {
  // Replaces whatever timeout the caller set; the other options pass through.
  options.timeout_seconds = 240;
  return Door({"/r"}, ConvertInput(c, name), options);
}

void ExpectSameFiles(const Files& got, const Files& expected, const std::string& log) {
  // The size check catches extra files, which the loop over the expected names would not see.
  EXPECT_EQ(got.size(), expected.size()) << log;
  for (const auto& [name, bytes] : expected) {
    auto it = got.find(name);
    if (it == got.end()) {
      ADD_FAILURE() << name << " is missing; " << log;
    } else {
      // Compared inside EXPECT_TRUE so that a failure prints the two sizes, not the whole
      // contents.
      EXPECT_TRUE(it->second == bytes) << name << " differs (" << it->second.size() << " bytes, "
                                       << bytes.size() << " expected)";
    }
  }
}

// Runs the self-extracting program at `rel` in DOSBox, in an empty
// directory of the board, and checks what it wrote there.
void ExpectRunsInDosTo(const ScratchBoard& board, const std::string& rel, const Files& expected) {
  // The counter gives each run in this process its own empty directory, DOSRUN1, DOSRUN2 and so
  // on; DOSRUN99 is the last that fits DOS's eight characters. The program is copied elsewhere, so
  // it is not counted among its own output.
  static int runs = 0;
  std::string work = "DOSRUN" + std::to_string(++runs);
  board.MakeDir(work);
  board.Write(std::string(sfx_test::kTools) + "/PROGRAM.EXE", board.Read(rel));
  sfx_test::DosRun run = sfx_test::RunInDosBox(board, "C:\\" + work, "D:\\PROGRAM.EXE");
  EXPECT_EQ(run.errorlevel, 0) << run.out << run.log;
  Files got;
  ReadTree(board.Path(work), &got);
  ExpectSameFiles(got, expected, run.out);
}

void ExpectExtractsTo(const ScratchBoard& board, const Choice& c, const std::string& rel,
                      const Files& expected) {
  // A fatal failure leaves only this function; the calling test goes on.
  ASSERT_TRUE(board.Exists(rel)) << rel << " was not written";
  if (std::string(c.letter) == "E") {
    SCOPED_TRACE("DOSBox");
    ExpectRunsInDosTo(board, rel, expected);
  }
  for (const Extractor& tool : c.tools) {
    SCOPED_TRACE(tool.name);
    bool ok = false;
    std::string log;
    Files got = ExtractWith(tool, board.Path(rel), &ok, &log);
    EXPECT_TRUE(ok) << log;
    ExpectSameFiles(got, expected, log);
  }
}

// Each entry keeps the newline fgets read, so the directory itself appears as a dot and a newline.
// Sorting makes two listings comparable.
std::vector<std::string> Everything(const std::string& dir) {
  std::vector<std::string> names;
  std::string command = "cd '" + dir + "' && find . -print | sort";
  FILE* p = popen(command.c_str(), "r");
  char line[4096];
  while (p != nullptr && fgets(line, sizeof line, p) != nullptr) names.push_back(line);
  if (p != nullptr) pclose(p);
  return names;
}

}  // namespace quarlo_test
