// Every call the door makes to DOS, failed once in turn.
//
// Each session below serves one menu choice from start-up to Q on the fake
// platform. It is run once as it is, recording the door's calls (opens,
// reads, writes, seeks, closes, directory calls, program starts); then once
// for each recorded call and each fault that call can meet, with that one
// call failing. So a call the door makes tomorrow is failed tomorrow, with
// no new test.
//
// A failure ends in the run-time error report with the failure's number,
// unless the session's table names the call: then the door answers it as
// the table says (its own message, or nothing at all, as for a program that
// could not be started). Whatever happens, the cleanup list holds whole
// lines only, and no file beyond the board's own is made or changed.
//
// Each run is a child process of its own, so that what one stopped door
// leaves in the door's statics cannot change the next run's calls.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "door/door_state.h"
#include "door/menu_loop.h"
#include "services/fake_platform.h"

namespace quarlo_test {
namespace {

const std::string kOldLine = "DEL C:\\FILES\\OLD.ARC\r\n";

// What one run ended with.
struct Outcome {
  int exit_code = -1;
  std::string screen;  // the caller's side
  std::string report;  // the run-time error report, written directly
  std::string cleanup_list;
  std::map<std::string, std::string> files;
  std::vector<std::string> calls;
  int open_handles = 0;
};

// How the door answers the failure of one call.
enum class Answer {
  kReport,      // the run-time error report with the failure's number
  kUnnoticed,   // the session ends exactly as without the failure
  kOwnMessage,  // the door's own words, then its exit code
};

struct Exception {
  const char* call;  // the call's name in FakePlatform::calls, or its start
  Answer answer;
  std::vector<std::string> message = {};  // kOwnMessage: lines, in order
  int exit_code = -1;                     // kOwnMessage: -1 is the session's own
  int nth = 0;                            // only the call's n-th time (from 1); 0 for every time
  int error = 0;                          // only a failure with this number; 0 for any
};

struct Session {
  const char* name;
  const char* tail;      // the door's command line
  std::string keys;      // the caller's, through to Q
  std::string new_line;  // the cleanup line the session adds, if any
  std::vector<Exception> exceptions;
  bool earlier_arc = false;  // GAMES.ARC is in the area, on the cleanup list
};

// A session shows as its name, so that test names do not carry its bytes.
void PrintTo(const Session& session, std::ostream* out) { *out << session.name; }

// Whatever the session: the door never looks at a program's outcome, our
// locks only make several doors take turns, and the end-of-file mark rule
// of an append reports nothing.
const std::vector<Exception> kEverySession = {
    {"exec ", Answer::kUnnoticed},
    {"lock ", Answer::kUnnoticed},
    {"unlock ", Answer::kUnnoticed},
    {"seek KILLARCS.BAT", Answer::kUnnoticed},
    {"read-rw KILLARCS.BAT", Answer::kUnnoticed},
    {"truncate KILLARCS.BAT", Answer::kUnnoticed},
    // A file made that cannot be recorded only counts as not the door's.
    {"open-rw .KILLARCS.MADE", Answer::kUnnoticed},
    {"create .KILLARCS.MADE", Answer::kUnnoticed},
    {"read-rw .KILLARCS.MADE", Answer::kUnnoticed},
    {"seek .KILLARCS.MADE", Answer::kUnnoticed},
    {"write .KILLARCS.MADE", Answer::kUnnoticed},
    {"close .KILLARCS.MADE", Answer::kUnnoticed},
    {"truncate .KILLARCS.MADE", Answer::kUnnoticed},
    // Nor can a record file not made: the next line makes it.
    {"open .KILLARCS.MADE", Answer::kUnnoticed},
    {"open KILLARCS.BAT", Answer::kUnnoticed},
    {"read KILLARCS.BAT", Answer::kUnnoticed},
    {"close KILLARCS.BAT", Answer::kUnnoticed, {}, -1, 1},
    // The area the caller cannot reach is passed over either way.
    {"open C:\\LOCKED\\", Answer::kUnnoticed},
    // The search's look at the ZIP found it; closing that look is its own.
    {"close C:\\FILES\\GAMES.ZIP", Answer::kUnnoticed},
};

// A search that cannot open the ZIP in its area does not find it.
const Exception kZipNotOpened = {
    "open C:\\FILES\\GAMES.ZIP",
    Answer::kOwnMessage,
    {"          Sorry,  the file GAMES.ZIP was not found on the disk\r\n"}};
const Exception kNoControlFile = {
    "open VEDEZIDA.CTL",
    Answer::kOwnMessage,
    {"Please Inform Sysop, VEDEZIDA.CTL missing\r\n", "   ## Program Aborted - Exit Code 1 ##\r\n"},
    1};

// A target that cannot be looked at may be there: it is kept, not converted.
Exception TargetKept(const std::string& extension) {
  static std::vector<std::string> names;  // the call names outlive the table
  names.push_back("open C:\\FILES\\GAMES" + extension);
  return {names.back().c_str(),
          Answer::kOwnMessage,
          {"          Sorry,  GAMES" + extension +
           " is already in the file area - not converted.\r\n"}};
}

std::string Failed(const std::string& extension) {
  return "          Conversion failed, no GAMES" + extension + " was made.\r\n";
}

std::vector<Exception> ConversionExceptions(const std::string& extension) {
  return {kNoControlFile,
          kZipNotOpened,
          TargetKept(extension),
          {"mkdir \\_$LHTMP",
           Answer::kOwnMessage,
           // Not made, so not entered either.
           {"Warning - Temporary Directory already Exists!\r\n",
            "Fatal Error - Unable to access Temporary Directory\r\n",
            "                 Exit Code 1\r\n"},
           1},
          {"chdir \\_$LHTMP",
           Answer::kOwnMessage,
           {"Fatal Error - Unable to access Temporary Directory\r\n",
            "                 Exit Code 1\r\n"},
           1},
          // The archiver not started, no archive made: the line goes again.
          {"exec  /C PAK ", Answer::kOwnMessage, {Failed(extension)}},
          {"exec  /C LHARC ", Answer::kOwnMessage, {Failed(extension)}},
          // The door then empties and removes it itself.
          {"rmdir \\_$LHTMP", Answer::kUnnoticed}};
}

const std::string kFound = "V\r\nGAMES\r\n";

std::vector<Session> Sessions() {
  return {
      {"Q", "/r", "Q\r\n", "", {}},
      {"V", "/r", kFound + "\r\nQ\r\n", "", {kNoControlFile, kZipNotOpened}},
      {"D", "/r", "D\r\nGAMES\r\n*.TXT\r\nn\r\n\r\nQ\r\n", "", {kNoControlFile, kZipNotOpened}},
      {"V of a ZIP in no area",
       "/r",
       "V\r\nNOSUCH\r\n\r\nQ\r\n",
       "",
       {kNoControlFile, {"open C:\\FILES\\NOSUCH.ZIP", Answer::kUnnoticed}}},
      {"S", "/r", "S\r\nGAMES\r\n\r\nQ\r\n", "DEL C:\\FILES\\GAMES.ARC\r\n",
       ConversionExceptions(".ARC")},
      {"P", "/r", "P\r\nGAMES\r\n\r\nQ\r\n", "DEL C:\\FILES\\GAMES.PAK\r\n",
       ConversionExceptions(".PAK")},
      {"L", "/r", "L\r\nGAMES\r\n\r\nQ\r\n", "DEL C:\\FILES\\GAMES.LZH\r\n",
       ConversionExceptions(".LZH")},
      {"S over the ARC it made before", "/r", "S\r\nGAMES\r\n\r\nQ\r\n",
       "DEL C:\\FILES\\GAMES.ARC\r\n",
       [] {
         std::vector<Exception> e = {// Whatever kept it from being looked at, it is there, and the
                                     // list names it: converted over.
                                     {"open C:\\FILES\\GAMES.ARC", Answer::kUnnoticed},
                                     {"close C:\\FILES\\GAMES.ARC", Answer::kUnnoticed}};
         for (const Exception& c : ConversionExceptions(".ARC")) e.push_back(c);
         // Not read, the list and the record do not vouch for the ARC: it is
         // kept.
         Exception kept = TargetKept(".ARC");
         for (const char* call : {"open KILLARCS.BAT", "read KILLARCS.BAT", "open .KILLARCS.MADE",
                                  "read .KILLARCS.MADE"}) {
           kept.call = call;
           // The record file's later looks only ask whether it is there.
           kept.nth = std::string_view(call) == "open .KILLARCS.MADE" ? 1 : 0;
           e.push_back(kept);
         }
         // The look's close, not the close of the line written later.
         e.push_back({"close KILLARCS.BAT", Answer::kUnnoticed, {}, -1, 1});
         return e;
       }(),
       true},
      {"E",
       "/r",
       "E\r\nGAMES\r\n\r\nQ\r\n",
       "DEL C:\\FILES\\GAMES.EXE\r\n",
       {kNoControlFile,
        kZipNotOpened,
        TargetKept(".EXE"),
        // No other door holds the lock: a directory that will not be made is
        // a stale one, cleared and made again.
        {"mkdir \\_$LHTMP", Answer::kUnnoticed, {}, -1, 1, 5},
        // No program made or copied: no line, and the caller is told.
        {"exec  /C ZIP2EXE ", Answer::kOwnMessage, {Failed(".EXE")}},
        {"exec  /C COPY ", Answer::kOwnMessage, {Failed(".EXE")}},
        {"rmdir \\_$LHTMP", Answer::kUnnoticed}}},
      {"F",
       "/q",
       "F\r\n2\r\nY\r\n\r\nQ\r\n",
       "",
       {{"open C:\\FILES\\FILES.BBS",
         Answer::kOwnMessage,
         {"MISSING C:\\FILES\\FILES.BBS!! Please notify the sysop.\r\n"},
         1}}},
  };
}

void SetUpBoard(FakePlatform& os, const Session& session) {
  std::string drop;
  for (const char* line : {"MY BOARD", "JOHN", "SYSOP", "COM1", "2400 BAUD,N,8,1", "0", "JANE",
                           "DOE", "PARIS", "0", "10", "30"}) {
    drop += std::string(line) + "\r\n";
  }
  os.files["DORINFO1.DEF"] = drop;
  os.files["VEDEZIDA.CTL"] = "C:\\LOCKED 100 Locked\r\nC:\\FILES 0 Files\r\n";
  os.files["C:\\FILES\\GAMES.ZIP"] = "PK";
  os.files["C:\\FILES\\FILES.BBS"] = "GAMES.ZIP  Games\r\n";
  os.files["KILLARCS.BAT"] = kOldLine;
  if (session.earlier_arc) {
    os.files["C:\\FILES\\GAMES.ARC"] = "ARC";
    os.files["KILLARCS.BAT"] += "DEL C:\\FILES\\GAMES.ARC\r\n";
    os.files[".KILLARCS.MADE"] = "3 0 C:\\FILES\\GAMES.ARC\r\n";
  }
  os.dirs.insert("\\FILES");
  os.dirs.insert("\\LOCKED");
  os.tail = session.tail;
  os.console_input = session.keys;
}

// Length-prefixed strings through the pipe from the child.
void Put(std::string& out, const std::string& s) { out += std::to_string(s.size()) + ":" + s; }
std::string Take(const std::string& in, size_t& at) {
  size_t colon = in.find(':', at);
  size_t length = std::stoul(in.substr(at, colon - at));
  at = colon + 1 + length;
  return in.substr(colon + 1, length);
}

struct Fault {
  int error;         // the number the door should report
  bool short_write;  // a full disk: part written, nothing reported
};

// Runs the session in a child process, with the call at `fail_at` failing.
Outcome Run(const Session& session, int fail_at, Fault fault) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    FakePlatform& os = InstallFakePlatform();
    SetUpBoard(os, session);
    Door = DoorState{};
    os.fail_at = fail_at;
    os.fail_error = fault.error;
    os.fail_short = fault.short_write;
    int code = -1;
    try {
      RunDoor();
    } catch (const FakeExit& e) {
      code = e.code;
    }
    std::string out;
    Put(out, std::to_string(code));
    Put(out, os.console_output);
    Put(out, os.direct_output);
    Put(out, std::to_string(os.open_handles()));
    Put(out, std::to_string(os.files.size()));
    for (const auto& [name, bytes] : os.files) {
      Put(out, name);
      Put(out, bytes);
    }
    Put(out, std::to_string(os.calls.size()));
    for (const std::string& call : os.calls) Put(out, call);
    for (size_t done = 0; done < out.size();) {
      ssize_t n = write(channel[1], out.data() + done, out.size() - done);
      if (n <= 0) _exit(2);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(channel[1]);
  std::string in;
  char buffer[65536];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) {
    in.append(buffer, static_cast<size_t>(n));
  }
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Outcome outcome;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || in.empty()) return outcome;
  size_t at = 0;
  outcome.exit_code = std::stoi(Take(in, at));
  outcome.screen = Take(in, at);
  outcome.report = Take(in, at);
  outcome.open_handles = std::stoi(Take(in, at));
  for (int n = std::stoi(Take(in, at)); n > 0; --n) {
    std::string name = Take(in, at);
    outcome.files[name] = Take(in, at);
  }
  for (int n = std::stoi(Take(in, at)); n > 0; --n) outcome.calls.push_back(Take(in, at));
  outcome.cleanup_list = outcome.files["KILLARCS.BAT"];
  return outcome;
}

// The faults a call can meet, by its kind.
std::vector<Fault> FaultsFor(const std::string& call) {
  std::string kind = call.substr(0, call.find(' '));
  constexpr int kDiskFull = 101, kReadFault = 161, kGeneralFailure = 162, kAccessDenied = 5,
                kTooManyFiles = 4;
  if (kind == "write") {
    if (call == "write CON") return {{kGeneralFailure, false}};
    return {{kDiskFull, true}, {kGeneralFailure, false}, {kAccessDenied, false}};
  }
  if (kind == "read") return {{kReadFault, false}, {kGeneralFailure, false}};
  if (kind == "open" || kind == "open-rw" || kind == "create" || kind == "lock") {
    return {{kAccessDenied, false}, {kTooManyFiles, false}, {kGeneralFailure, false}};
  }
  if (kind == "chdir" || kind == "mkdir" || kind == "rmdir") {
    return {{kAccessDenied, false}, {kGeneralFailure, false}};
  }
  if (kind == "exec") return {{0, false}};
  return {{kGeneralFailure, false}};  // close, seek, truncate
}

// `nth`: the call's n-th time in the session, from 1; `error`: the failure's number.
const Exception* ExceptionFor(const Session& session, const std::string& call, int nth, int error) {
  for (const auto* list : {&session.exceptions, &kEverySession}) {
    for (const Exception& e : *list) {
      if (call.rfind(e.call, 0) == 0 && (e.nth == 0 || e.nth == nth) &&
          (e.error == 0 || e.error == error)) {
        return &e;
      }
    }
  }
  return nullptr;
}

// The end of what the caller saw, for a failure's message.
std::string Last(const std::string& screen) {
  return screen.size() > 400 ? "..." + screen.substr(screen.size() - 400) : screen;
}

bool HasDriveOtherThanC(const std::string& call) {
  size_t colon = call.find(':');
  return colon != std::string::npos && colon > 0 && call[colon - 1] != 'C' &&
         call.rfind("exec ", 0) != 0;
}

void CheckSession(const Session& session) {
  SCOPED_TRACE(session.name);
  const Outcome recorded = Run(session, -1, {0, false});
  ASSERT_EQ(recorded.exit_code, 0) << recorded.screen << recorded.report;
  ASSERT_EQ(recorded.report, "");
  ASSERT_FALSE(recorded.calls.empty());
  const std::string old_list = session.earlier_arc ? kOldLine + session.new_line : kOldLine;
  EXPECT_EQ(recorded.cleanup_list, old_list + session.new_line);

  FakePlatform start;
  SetUpBoard(start, session);
  const std::regex report_form("Runtime error ([0-9]{3}) at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
  for (size_t k = 0; k < recorded.calls.size(); ++k) {
    const std::string& call = recorded.calls[k];
    for (const Fault& fault : FaultsFor(call)) {
      SCOPED_TRACE("call " + std::to_string(k) + " (" + call + ") failing with " +
                   std::to_string(fault.error) + (fault.short_write ? " (disk full)" : ""));
      const Outcome o = Run(session, static_cast<int>(k), fault);
      ASSERT_NE(o.exit_code, -1) << "the door crashed";
      // Up to the failing call the door did what it did before.
      ASSERT_GT(o.calls.size(), k);
      ASSERT_EQ(o.calls[k], call);

      // Whole lines only: the old list, with the session's line or without.
      EXPECT_TRUE(o.cleanup_list == old_list || o.cleanup_list == old_list + session.new_line)
          << o.cleanup_list;
      // The record of what was made holds whole lines only, too.
      if (o.files.count(".KILLARCS.MADE")) {
        const std::string& made = o.files.at(".KILLARCS.MADE");
        EXPECT_TRUE(made.empty() || made.substr(made.size() - 2) == "\r\n") << made;
      }
      // Nothing made but the list, its record and the work lock; nothing
      // else changed.
      for (const auto& [name, bytes] : o.files) {
        if (name == "KILLARCS.BAT" || name == ".KILLARCS.MADE" || name == "\\_$LHTMP.LCK") {
          continue;
        }
        EXPECT_EQ(recorded.files.count(name), 1u) << name;
        // A program's file is as the session made it, or as it was before
        // (the program was not started, or the door stopped before it).
        if (recorded.files.count(name) &&
            !(start.files.count(name) && start.files[name] == bytes)) {
          EXPECT_EQ(bytes, recorded.files.at(name)) << name;
        }
      }
      for (const std::string& c : o.calls) EXPECT_FALSE(HasDriveOtherThanC(c)) << c;

      const int nth = static_cast<int>(std::count(
          recorded.calls.begin(), recorded.calls.begin() + static_cast<long>(k) + 1, call));
      const Exception* exception = ExceptionFor(session, call, nth, fault.error);
      const Answer answer = exception ? exception->answer : Answer::kReport;
      switch (answer) {
        case Answer::kReport: {
          std::smatch m;
          ASSERT_TRUE(std::regex_match(o.report, m, report_form)) << Last(o.screen) << o.report;
          EXPECT_EQ(std::stoi(m[1]), fault.error);
          EXPECT_EQ(o.exit_code, fault.error);
          break;
        }
        case Answer::kUnnoticed:
          EXPECT_EQ(o.report, "");
          EXPECT_EQ(o.exit_code, recorded.exit_code);
          EXPECT_EQ(o.screen, recorded.screen);
          EXPECT_EQ(o.cleanup_list, recorded.cleanup_list);
          break;
        case Answer::kOwnMessage: {
          EXPECT_EQ(o.report, "") << Last(o.screen);
          EXPECT_EQ(o.exit_code,
                    exception->exit_code >= 0 ? exception->exit_code : recorded.exit_code);
          size_t at = 0;
          for (const std::string& line : exception->message) {
            at = o.screen.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << " in\n" << Last(o.screen);
            if (at == std::string::npos) break;
          }
          break;
        }
      }
      // The planned stops leave no file open.
      if (o.exit_code == 0) {
        EXPECT_EQ(o.open_handles, 0);
      }
    }
  }
}

class InjectedFaultsTest : public ::testing::TestWithParam<Session> {};

TEST_P(InjectedFaultsTest, EveryCallFailedInTurn) { CheckSession(GetParam()); }

INSTANTIATE_TEST_SUITE_P(EveryChoice, InjectedFaultsTest, ::testing::ValuesIn(Sessions()),
                         [](const ::testing::TestParamInfo<Session>& info) {
                           std::string name;
                           for (char c : std::string(info.param.name)) {
                             if (isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace quarlo_test
