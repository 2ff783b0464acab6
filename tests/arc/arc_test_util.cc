/*
 * Builds the table of sample inputs for the ARC tests and checks archives with separately
 * installed programs run on a scratch board. The larger samples come from seeded generators, so a
 * failing input can be made again. One checker runs nomarch and arc over the whole archive; the
 * other cuts it into archives of one member for lsar and unar, and collects the method number lsar
 * prints. Both extract into numbered directories, so that calls do not mix their files, and
 * compare the results with the expected names and bytes. Mismatches are reported as gtest
 * failures.
 */
#include "arc_test_util.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>

#include "archive/little_endian.h"

namespace arc_test {

namespace {

// The C++ standard fixes what mt19937 yields for a seed, so the bytes are the same on every
// platform.
std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xff);
  return s;
}

// Words drawn from a vocabulary; the second vocabulary shares nothing with
// the first, so a table filled on the first half no longer fits the second.
std::string Text(size_t n, uint32_t seed, const char* letters) {
  // `letters` must hold at least 13 characters, as the index below runs from 0 to 12. Words are 2
  // to 10 letters long.
  std::mt19937 gen(seed);
  std::vector<std::string> words;
  for (int w = 0; w < 3000; ++w) {
    std::string word;
    int length = 2 + static_cast<int>(gen() % 9);
    for (int i = 0; i < length; ++i) word += letters[gen() % 13];
    words.push_back(word);
  }
  std::string s;
  while (s.size() < n) {
    s += words[gen() % words.size()];
    s += (gen() % 12 == 0) ? ".\r\n" : " ";
  }
  // The last word or separator can overshoot, so the cut makes the length exactly n, perhaps in
  // mid-word.
  s.resize(n);
  return s;
}

std::string Runs() {
  std::string s(1000, 'A');
  s += std::string(700, '\x90');
  s += "BB\x90" + std::string(255, 'C') + std::string(256, 'D') + std::string(257, 'E');
  // The length 6 is given because the literal holds a zero byte, where a plain C string would end.
  s += std::string("\x90\x00\x90\x01\x90\x02", 6) + std::string(3, '\x90') + "FFF";
  // These zeros join into one run of 3002.
  s += std::string(2, '\0') + std::string(3000, '\0') + "\x90";
  return s;
}

std::string AllBytes(size_t n) {
  std::string s(n, '\0');
  // As 7 is odd, each full block of 256 bytes holds every value once, and i / 256 shifts the next
  // block by one: byte 0 is 0, byte 1 is 7, byte 256 is 1792 + 1, which masks to 1.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
  return s;
}

std::string Lower(std::string s) {
  // The cast matters for bytes from 0x80 up: tolower is undefined for negative values other than
  // EOF.
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

// The tools show and write names in lower case (nomarch -U keeps them):
// the extracted file of a member, whichever case it took.
std::string Extracted(const quarlo_test::ScratchBoard& board, const std::string& dir,
                      const std::string& name) {
  for (const std::string& listed : board.List(dir)) {
    if (Lower(listed) == Lower(name)) return dir + "/" + listed;
  }
  return "";
}

}  // namespace

const std::vector<Input>& Inputs() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const std::vector<Input> inputs = {
      {"EMPTY.DAT", ""},
      {"ONE.DAT", "A"},
      {"RUNS.DAT", Runs()},
      {"RANDOM.DAT", RandomBytes(100000, 1)},
      {"TEXT.TXT", Text(300000, 2, "abcdefghijklm") + Text(300000, 3, "nopqrstuvwxyz")},
      {"BYTES.BIN", AllBytes(70000)},
      {"LARGE.BIN", Text(600000, 4, "etaoinshrdlcu") + RandomBytes(300000, 5) + AllBytes(300000)},
  };
  return inputs;
}

bool HaveTool(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

quarlo_test::RunResult Tool(const quarlo_test::ScratchBoard& board, const std::string& path,
                            std::vector<std::string> args, const std::string& cwd) {
  quarlo_test::RunOptions options;
  options.args = std::move(args);
  options.cwd = cwd;
  options.timeout_seconds = 120;
  return board.Run(path, options);
}

void ExpectVerifiersRead(const quarlo_test::ScratchBoard& board, const std::string& archive,
                         const std::vector<std::pair<std::string, std::string>>& expected) {
  std::string host = board.Path(archive);
  quarlo_test::RunResult r = Tool(board, "/usr/bin/nomarch", {"-t", host});
  EXPECT_EQ(r.exit_code, 0) << "nomarch -t " << archive << ":\n" << r.out << r.err;
  for (const auto& [name, bytes] : expected) {
    size_t at = Lower(r.out).find(Lower(name));
    // The name must be followed by white space, so that a longer name starting the same way does
    // not count.
    EXPECT_TRUE(at != std::string::npos && at + name.size() < r.out.size() &&
                isspace(static_cast<unsigned char>(r.out[at + name.size()])))
        << name << " not tested by nomarch:\n"
        << r.out;
  }
  r = Tool(board, "/usr/bin/arc", {"t", host});
  EXPECT_EQ(r.exit_code, 0) << "arc t " << archive << ":\n" << r.out << r.err;
  EXPECT_NE(r.out.find("No errors detected"), std::string::npos) << r.out;

  // Both directories of one call share a number.
  static int round = 0;
  std::string by_nomarch = "nomarch-" + std::to_string(++round);
  std::string by_arc = "arc-" + std::to_string(round);
  board.MakeDir(by_nomarch);
  board.MakeDir(by_arc);
  r = Tool(board, "/usr/bin/nomarch", {"-U", host}, by_nomarch);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  r = Tool(board, "/usr/bin/arc", {"xwo", host}, by_arc);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const auto& [name, bytes] : expected) {
    // nomarch -U keeps the stored case.
    EXPECT_TRUE(board.Exists(by_nomarch + "/" + name)) << "nomarch did not extract " << name;
    // Comparing inside EXPECT_TRUE keeps up to a megabyte of binary data out of the failure
    // message.
    EXPECT_TRUE(board.Read(by_nomarch + "/" + name) == bytes)
        << "nomarch -U: " << name << " differs";
    std::string by_arc_file = Extracted(board, by_arc, name);
    // ASSERT leaves the function here, so the remaining members and the counts below go unchecked.
    ASSERT_FALSE(by_arc_file.empty()) << "arc did not extract " << name;
    EXPECT_TRUE(board.Read(by_arc_file) == bytes) << "arc xo: " << name << " differs";
  }
  // The loop looks only for expected names; the counts also catch surplus files.
  EXPECT_EQ(board.List(by_nomarch).size(), expected.size());
  EXPECT_EQ(board.List(by_arc).size(), expected.size());
}

std::vector<std::string> SplitMembers(const std::string& archive) {
  std::vector<std::string> members;
  size_t at = 0;
  // Stops at the end mark, 0x1A then 0, or when fewer than 29 bytes are left for a header.
  while (at + 29 <= archive.size() && archive[at] == 0x1A && archive[at + 1] != 0) {
    // The packed size is at byte 15 of the header: with 4 packed bytes a member takes 33, and the
    // next starts 33 further on.
    size_t length =
        29 + archive::Load32(reinterpret_cast<const uint8_t*>(archive.data()) + at + 15);
    members.push_back(archive.substr(at, length) + std::string("\x1A\0", 2));
    at += length;
  }
  return members;
}

std::map<std::string, int> ExpectUnarReads(
    const quarlo_test::ScratchBoard& board, const std::string& archive,
    const std::vector<std::pair<std::string, std::string>>& expected) {
  std::map<std::string, int> methods;
  std::vector<std::string> members = SplitMembers(board.Read(archive));
  EXPECT_EQ(members.size(), expected.size()) << archive;
  // Members and expectations are paired by position below, so unequal counts would index past the
  // end.
  if (members.size() != expected.size()) return methods;
  // unar takes no archive whose first member is packed larger than stored
  // (the writer stores such a member, a test may force it): a stored
  // member goes first.
  static const std::string kLead = [] {
    // The zero fill also ends the name, which is copied without its terminator. No end mark is
    // added here, since each cut member brings its own.
    std::string lead(29, '\0');
    lead[0] = 0x1A;
    lead[1] = 2;
    memcpy(&lead[2], "LEAD.TXT", 8);
    archive::Store32(reinterpret_cast<uint8_t*>(&lead[15]), 4);
    lead[23] = 0x25;  // CRC-16 of "lead"
    lead[24] = 0x34;
    archive::Store32(reinterpret_cast<uint8_t*>(&lead[25]), 4);
    return lead + "lead";
  }();
  static int round = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    const auto& [name, bytes] = expected[i];
    std::string dir = "unar-" + std::to_string(++round);
    board.MakeDir(dir);
    board.Write(dir + "/ONE.ARC", kLead + members[i]);
    quarlo_test::RunResult r = Tool(board, "/usr/bin/lsar", {"-t", board.Path(dir + "/ONE.ARC")});
    EXPECT_EQ(r.exit_code, 0) << "lsar -t on " << name << " of " << archive << ":\n"
                              << r.out << r.err;
    // Extraction gets its own subdirectory, apart from ONE.ARC.
    board.MakeDir(dir + "/x");
    r = Tool(board, "/usr/bin/unar",
             {"-q", "-D", "-o", board.Path(dir + "/x"), board.Path(dir + "/ONE.ARC")});
    EXPECT_EQ(r.exit_code, 0) << "unar on " << name << " of " << archive << ":\n" << r.out << r.err;
    std::string file = Extracted(board, dir + "/x", name);
    EXPECT_FALSE(file.empty()) << "unar did not extract " << name << " of " << archive;
    // ASSERT needs a void function, so this one guards the read itself and goes on to the next
    // member.
    if (!file.empty()) {
      EXPECT_TRUE(board.Read(file) == bytes) << "unar: " << name << " of " << archive << " differs";
    }
    for (const auto& [member, method] : LsarMethods(board, dir + "/ONE.ARC")) {
      if (member != "LEAD.TXT") methods[member] = method;
    }
  }
  return methods;
}

std::map<std::string, int> LsarMethods(const quarlo_test::ScratchBoard& board,
                                       const std::string& archive) {
  quarlo_test::RunResult r = Tool(board, "/usr/bin/lsar", {"-L", board.Path(archive)});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  // Each member: "  Name:             X.TXT" ... "  ARCMethod:        11".
  std::map<std::string, int> methods;
  std::istringstream lines(r.out);
  std::string line, name;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string key, value;
    words >> key >> value;
    // A method line belongs to the latest name seen: "Name: X.TXT" and then "ARCMethod: 11" give
    // methods["X.TXT"] = 11. Only the first word after the key is kept.
    if (key == "Name:") name = value;
    if (key == "ARCMethod:") methods[name] = std::stoi(value);
  }
  return methods;
}

}  // namespace arc_test
