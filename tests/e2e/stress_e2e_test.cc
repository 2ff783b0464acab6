// Eight nodes of one board at once, each caller making twenty mixed
// requests (V, D, S, P, L, E, F and a name in no area) with the real
// interpreter and archivers: every door ends as Q ends it, no conversion
// meets another's work directory, every archive holds its own ZIP's members
// as tools we did not write read them, and the cleanup list holds exactly
// the lines the conversions owe, each whole.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "e2e/door_e2e.h"
#include "e2e/real_archives.h"

namespace quarlo_test {
namespace {

// One caller's requests, in order: `letter` for the name, "N" a name that
// is in no area.
constexpr const char* kRequests[] = {"V", "D", "S", "F", "N", "P", "V", "L", "D", "E",
                                     "N", "F", "S", "V", "D", "P", "L", "F", "N", "E"};

std::string Keys(const std::string& name) {
  std::string keys;
  for (const char* r : kRequests) {
    std::string letter = r;
    if (letter == "F") {
      keys += "F\r\n1\r\ny\r\n\r\n";  // the one area, continuous, then Enter
    } else if (letter == "N") {
      keys += "V\r\nNOSUCH\r\n\r\n";
    } else if (letter == "D") {
      keys += "D\r\n" + name + "\r\n\r\nn\r\n\r\n";  // all members, continuous
    } else {
      keys += letter + "\r\n" + name + "\r\n\r\n";
    }
  }
  return keys + "Q\r\n";
}

int Requests(const std::string& letter) {
  int n = 0;
  for (const char* r : kRequests) n += letter == r;
  return n;
}

TEST(StressTest, EightNodesOfTwentyMixedRequestsEach) {
  NEED_PROGRAMS_AND_TOOLS();
  constexpr int kNodes = 8;
  FilesBoard board;
  board.Write("FILES/FILES.BBS", "GAMES.ZIP  Some games\r\n");
  std::vector<Files> members;
  for (int i = 0; i < kNodes; ++i) {
    members.push_back(InfoZipMembers(static_cast<uint32_t>(200 + i)));
    // Enough to keep a conversion at work while the other nodes come.
    members.back()["BIG.BIN"] = NoiseBytes(1 << 20, static_cast<uint32_t>(300 + i));
    ASSERT_TRUE(MakeInfoZip(board, "FILES/NODE" + std::to_string(i) + ".ZIP", members.back()));
  }

  std::vector<RunResult> results(kNodes);
  std::vector<double> seconds(kNodes);
  std::vector<std::thread> nodes;
  const double start = Now();
  for (int i = 0; i < kNodes; ++i) {
    nodes.emplace_back([&, i] {
      RunOptions options;
      options.timeout_seconds = 900;
      results[i] = board.Door({"/q"}, Keys("NODE" + std::to_string(i)), options);
      seconds[i] = Now() - start;
    });
  }
  for (std::thread& t : nodes) t.join();
  double slowest = 0;
  for (double s : seconds) slowest = std::max(slowest, s);
  std::printf("stress: %d nodes x %zu requests in %.1f s (the slowest node)\n", kNodes,
              std::size(kRequests), slowest);

  const std::string list = board.Read("KILLARCS.BAT");
  int owed = 0;
  for (int i = 0; i < kNodes; ++i) {
    const std::string name = "NODE" + std::to_string(i);
    SCOPED_TRACE(name);
    const RunResult& r = results[i];
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Count(r.out, kPlainMenu), static_cast<int>(std::size(kRequests)) + 1);
    EXPECT_EQ(Count(r.out, "Sorry,  the file NOSUCH.ZIP was not found"), Requests("N"));
    EXPECT_EQ(Count(r.out, "Press [ENTER] to contine: "), Requests("V") + Requests("D"));
    EXPECT_EQ(Count(r.out, "--------End Display--------"), Requests("D"));
    EXPECT_EQ(Count(r.out, "GAMES.ZIP  Some games"), Requests("F"));
    EXPECT_EQ(r.out.find("Runtime error"), std::string::npos);
    // Each conversion made a fresh work directory: none met another's.
    EXPECT_EQ(r.out.find("Warning"), std::string::npos);
    for (const Choice& c : Choices()) {
      EXPECT_EQ(Count(r.out, CompletionLine(c, name)), Requests(c.letter)) << c.letter;
      EXPECT_EQ(Count(list, "DEL C:\\FILES\\" + name + c.ext + "\r\n"), Requests(c.letter));
      owed += Requests(c.letter);
      std::string archive = board.Path("FILES/" + name + c.ext);
      if (std::string(c.letter) == "E") {
        // The program holds the ZIP as it came (DOSBox runs are left to the
        // conversion tests).
        bool ok = false;
        std::string log;
        ExpectSameFiles(ExtractWith(kUnzip, archive, &ok, &log), members[i], log);
        EXPECT_TRUE(ok) << log;
        continue;
      }
      for (const Extractor& tool : c.tools) {
        SCOPED_TRACE(std::string(c.letter) + " " + tool.name);
        bool ok = false;
        std::string log;
        ExpectSameFiles(ExtractWith(tool, archive, &ok, &log), members[i], log);
        EXPECT_TRUE(ok) << log;
      }
    }
  }
  EXPECT_EQ(Count(list, "\r\n"), owed) << list;
  EXPECT_EQ(Count(list, "DEL C:\\FILES\\NODE"), owed) << list;
  EXPECT_FALSE(board.Exists("_$LHTMP"));
  // The area holds the ZIPs, its list and the archives, and nothing more.
  EXPECT_EQ(board.List("FILES").size(), 1u + kNodes * 5u);
}

}  // namespace
}  // namespace quarlo_test
