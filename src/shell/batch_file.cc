/*
 * Runs the lines of a batch file in order, each in a child process. RunBatchFile reads the whole
 * file into memory and closes it before RunBatchText splits it, so no command runs while the file
 * is open here. The loop in RunBatchText handles REM, ECHO ON and ECHO OFF itself and gives other
 * lines to RunLineInChild, whose result becomes the batch's status.
 */
#include "shell/batch_file.h"

#include <cstring>
#include <string>

#include "dos/ascii_case.h"
#include "dos/caller_output.h"
#include "dos/child_process.h"
#include "dos/host_files.h"
#include "shell/dos_paths.h"
#include "shell/messages.h"
#include "shell/pipeline.h"

namespace shell {

namespace {

constexpr char kEndOfFileMark = 0x1A;  // Ctrl-Z
// A batch file the door writes holds a line per conversion; a file far
// larger than any cleanup list is no batch file to read whole.
constexpr size_t kBatchFileMax = 16 * 1024 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The first word of a line, upper-cased.
std::string FirstWord(std::string_view line) {
  std::string word;
  for (char c : line) {
    if (IsBlank(c)) break;
    word += dos::UpcaseLetter(c);
  }
  return word;
}

std::string Upcased(std::string_view text) {
  std::string result;
  for (char c : text) result += dos::UpcaseLetter(c);
  return result;
}

// Runs one line in a child, so that its redirections and its programs
// (which take the interpreter's place) leave the batch going.
int RunLineInChild(std::string_view line, const ShellContext& context) {
  std::vector<Stage> stages;
  int status = 0;
  // When parsing says there is nothing to run, its status stands for the line and no child is
  // started.
  if (!ParseForRun(line, &stages, &status)) return status;
  const int child = dos::StartChild();
  if (child == 0) dos::EndChild(RunPipeline(stages, context));
  if (child < 0) {
    dos::CallerOutput out(1);
    out.Line(kInsufficientMemory);
    return 1;
  }
  return dos::WaitForChild(child);
}

}  // namespace

bool NamesBatchFile(const std::vector<Stage>& stages) {
  if (stages.size() != 1 || stages[0].words.size() != 1) return false;
  if (stages[0].output.kind != RedirectKind::kNone) return false;
  const std::string& word = stages[0].words[0];
  // The length test keeps substr in range and also turns away a bare ".BAT" with no name before
  // it.
  return word.size() > 4 && Upcased(std::string_view(word).substr(word.size() - 4)) == ".BAT";
}

int RunBatchFile(const Stage& stage, const ShellContext& context) {
  int fd = -1;
  std::string host;
  dos::HostFileInfo info;
  if (OpenFileToRead(context, stage.words[0], &fd, &host, &info) != 0) {
    dos::CallerOutput out(1);
    out.Line(kBadCommand);
    return 1;
  }
  std::string text;
  char buffer[16384];
  bool failed = false;
  for (;;) {
    size_t got = 0;
    if (dos::Host().Read(fd, buffer, sizeof buffer, &got) != 0) {
      failed = true;
      break;
    }
    if (got == 0) break;
    text.append(buffer, got);
    // Nothing after a Ctrl-Z is used, so reading can stop there. The size is tested after
    // appending, so text may pass the limit by up to one buffer; the check after the loop rejects
    // it.
    if (std::memchr(buffer, kEndOfFileMark, got) != nullptr || text.size() > kBatchFileMax) break;
  }
  dos::Host().Close(fd);
  if (failed || text.size() > kBatchFileMax) {
    dos::CallerOutput out(1);
    out.Line(kBadCommand);
    return 1;
  }
  return RunBatchText(text, context);
}

int RunBatchText(std::string_view text, const ShellContext& context) {
  // Reading stops at the end of a buffer, not at the mark itself, so the rest is cut off here.
  const size_t mark = text.find(kEndOfFileMark);
  if (mark != std::string_view::npos) text = text.substr(0, mark);
  bool echo = true;
  int status = 0;
  while (!text.empty()) {
    // Either character ends a line, so CR LF gives an additional empty line, which is skipped
    // below.
    size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    line = Trim(line);
    // An @ hides just this line; echo itself stays as it was for the next one.
    bool shown = echo;
    if (!line.empty() && line.front() == '@') {
      shown = false;
      line = Trim(line.substr(1));
    }
    if (line.empty()) continue;
    const std::string word = FirstWord(line);
    if (word == "REM") continue;
    // Handled here because a child could not change this loop's echo. Other uses, such as ECHO
    // with a message, fall through and run as commands.
    if (word == "ECHO") {
      const std::string rest = Upcased(Trim(line.substr(4)));
      if (rest == "OFF" || rest == "ON") {
        echo = rest == "ON";
        continue;
      }
    }
    if (shown) {
      dos::CallerOutput out(1);
      out.Line(line);
    }
    status = RunLineInChild(line, context);
  }
  // Skipped lines leave status alone, so a REM after a failed command does not hide the failure;
  // with no command run it is 0.
  return status;
}

}  // namespace shell
