#include "shell/pipeline.h"

#include <cstdlib>
#include <string>

#include "dos/caller_output.h"
#include "dos/child_process.h"
#include "dos/descriptors.h"
#include "dos/host_files.h"
#include "dos/sysop_log.h"
#include "shell/dos_paths.h"
#include "shell/messages.h"
#include "shell/program_search.h"

namespace shell {

namespace {

// Where the caller's own handles are kept aside, clear of the standard ones
// a stage is wired to.
constexpr int kKeptAside = 10;

struct Command {
  const Builtin* builtin = nullptr;
  std::string program;  // host path of an external program
};

void Say(int fd, const char* message) {
  dos::CallerOutput out(fd);
  out.Line(message);
}

// A command word with a drive or a separator is a DOS path to a program.
bool IsDosPath(const std::string& word) { return word.find_first_of("\\/:") != std::string::npos; }

bool FindCommands(const std::vector<Stage>& stages, const ShellContext& context,
                  std::vector<Command>* commands) {
  ProgramDirectories places;
  bool searched = false;
  for (const Stage& stage : stages) {
    Command command;
    const std::string& word = stage.words[0];
    command.builtin = FindBuiltin(word);
    if (command.builtin == nullptr) {
      if (IsDosPath(word)) {
        if (ResolveDosPath(context, word, &command.program) != 0 ||
            !dos::Host().IsProgram(command.program)) {
          return false;
        }
      } else {
        // Searched only when a line needs it, so that a built-in starts fast.
        if (!searched) {
          const std::string self = SelfExecutable();
          const std::vector<std::string> known = KnownProgramDirectories();
          places = SearchDirectories(self, known, getenv("PATH"), *context.drives);
          searched = true;
          if (!places.ours_found) {
            std::string message = ProgramsNotFoundMessage(self, known);
            if (!message.empty() && message.back() == '\n') message.pop_back();
            dos::LogForSysop(message);
          }
        }
        if (!FindProgram(word, places.directories, &command.program)) return false;
      }
    }
    commands->push_back(std::move(command));
  }
  return true;
}

// Opens each stage's redirection; -1 where a stage has none.
bool OpenOutputs(const std::vector<Stage>& stages, const ShellContext& context,
                 std::vector<int>* outputs) {
  for (const Stage& stage : stages) {
    int fd = -1;
    const Redirect& redirect = stage.output;
    if (redirect.kind == RedirectKind::kNull) {
      if (dos::Host().OpenNull(true, &fd) != 0) fd = -1;
    } else if (redirect.kind == RedirectKind::kFile) {
      std::string host;
      if (ResolveDosPath(context, redirect.target, &host) == 0) {
        dos::WriteMode mode = redirect.append ? dos::WriteMode::kAppend : dos::WriteMode::kTruncate;
        if (dos::Host().OpenToWrite(host, mode, 0666, &fd) != 0) fd = -1;
      }
    }
    if (redirect.kind != RedirectKind::kNone && fd < 0) return false;
    outputs->push_back(fd);
  }
  return true;
}

void CloseAll(const std::vector<int>& fds) {
  for (int fd : fds) dos::CloseDescriptor(fd);
}

// Starts an external program with the line's words as its arguments; no
// host shell sees them. Returns only when the program could not be started.
void Exec(const Command& command, const Stage& stage) {
  std::vector<std::string> arguments = {std::string(HostBaseName(command.program))};
  arguments.insert(arguments.end(), stage.words.begin() + 1, stage.words.end());
  dos::ReplaceWithProgram(command.program, arguments);
}

int RunBuiltin(const Command& command, const Stage& stage, const ShellContext& context) {
  dos::CallerOutput out(1);
  int status = command.builtin->run(stage, context, out);
  return out.Flush() ? status : 1;
}

int RunOneStage(const Command& command, const Stage& stage, const ShellContext& context,
                int output) {
  if (command.builtin != nullptr) {
    if (output >= 0) dos::MoveTo(output, 1);
    return RunBuiltin(command, stage, context);
  }
  int console = output >= 0 ? dos::DuplicateAtLeast(1, kKeptAside) : 1;
  if (output >= 0) dos::MoveTo(output, 1);
  Exec(command, stage);
  Say(console, kBadCommand);
  return 1;
}

}  // namespace

bool ParseForRun(std::string_view line, std::vector<Stage>* stages, int* status) {
  switch (ParseLine(line, stages)) {
    case ParseStatus::kEmpty:
      *status = 0;
      return false;
    case ParseStatus::kSyntaxError: {
      dos::CallerOutput out(1);
      out.Line(kSyntaxError);
      *status = 1;
      return false;
    }
    case ParseStatus::kOk:
      break;
  }
  return true;
}

int RunPipeline(const std::vector<Stage>& stages, ShellContext context) {
  std::vector<Command> commands;
  if (!FindCommands(stages, context, &commands)) {
    Say(1, kBadCommand);
    return 1;
  }
  std::vector<int> outputs;
  if (!OpenOutputs(stages, context, &outputs)) {
    CloseAll(outputs);
    Say(1, kFileCreationError);
    return 1;
  }
  const size_t count = stages.size();
  if (count == 1) return RunOneStage(commands[0], stages[0], context, outputs[0]);

  // The caller's keys and screen, kept before standard input and output
  // are wired to the pipes: MORE waits on the one, errors go to the other.
  context.caller_fd = dos::DuplicateAtLeast(0, kKeptAside);
  const int console = dos::DuplicateAtLeast(1, kKeptAside);
  std::vector<int> children;
  int input = -1;  // the read end of the pipe from the stage before
  bool started = true;
  for (size_t i = 0; i < count; ++i) {
    int pipe_fds[2] = {-1, -1};
    if (i + 1 < count && dos::MakePipe(pipe_fds) != 0) {
      started = false;
      break;
    }
    int child = dos::StartChild();
    if (child == 0) {
      if (input >= 0) dos::CopyTo(input, 0);
      int out = outputs[i] >= 0 ? outputs[i] : pipe_fds[1];
      if (out >= 0) dos::CopyTo(out, 1);
      // A stage keeps no other end of any pipe open, or the stage after it
      // would never see the end of its input.
      for (int fd : {input, pipe_fds[0], pipe_fds[1]}) {
        if (fd > 1) dos::CloseDescriptor(fd);
      }
      for (int fd : outputs) {
        if (fd > 1) dos::CloseDescriptor(fd);
      }
      if (commands[i].builtin != nullptr)
        dos::EndChild(RunBuiltin(commands[i], stages[i], context));
      Exec(commands[i], stages[i]);
      Say(console, kBadCommand);
      dos::EndChild(1);
    }
    dos::CloseDescriptor(input);
    dos::CloseDescriptor(pipe_fds[1]);
    input = pipe_fds[0];
    if (child < 0) {
      started = false;
      break;
    }
    children.push_back(child);
  }
  dos::CloseDescriptor(input);
  CloseAll(outputs);
  int status = 1;
  for (int child : children) status = dos::WaitForChild(child);
  if (!started) {
    Say(console, kInsufficientMemory);
    status = 1;
  }
  return status;
}

}  // namespace shell
