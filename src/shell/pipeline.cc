#include "shell/pipeline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "dos/caller_output.h"
#include "dos/self_executable.h"
#include "dos/write_all.h"
#include "shell/dos_paths.h"
#include "shell/messages.h"
#include "shell/program_search.h"

namespace shell {

namespace {

struct Command {
  const Builtin* builtin = nullptr;
  std::string program;  // host path of an external program
};

void Say(int fd, const char* message) {
  dos::CallerOutput out(fd);
  out.Line(message);
}

bool IsProgramFile(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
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
            !IsProgramFile(command.program)) {
          return false;
        }
      } else {
        // Searched only when a line needs it, so that a built-in starts fast.
        if (!searched) {
          const std::string self = dos::SelfExecutable();
          const std::vector<std::string> known = KnownProgramDirectories();
          places = SearchDirectories(self, known, getenv("PATH"), *context.drives);
          searched = true;
          if (!places.ours_found) {
            const std::string message = ProgramsNotFoundMessage(self, known);
            dos::WriteAll(2, message.data(), message.size());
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
      fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    } else if (redirect.kind == RedirectKind::kFile) {
      std::string host;
      if (ResolveDosPath(context, redirect.target, &host) == 0) {
        fd = OpenFileToWrite(host, redirect.append ? O_APPEND : O_TRUNC, 0666);
      }
    }
    if (redirect.kind != RedirectKind::kNone && fd < 0) return false;
    outputs->push_back(fd);
  }
  return true;
}

// Makes `fd` the descriptor `target` and gives up its old number.
void MoveTo(int fd, int target) {
  if (fd == target) return;
  dup2(fd, target);
  close(fd);
}

void CloseAll(const std::vector<int>& fds) {
  for (int fd : fds) {
    if (fd >= 0) close(fd);
  }
}

// Starts an external program with the line's words as its arguments; no
// host shell sees them. Returns only when the program could not be started.
void Exec(const Command& command, const Stage& stage) {
  std::string name(HostBaseName(command.program));
  std::vector<char*> argv;
  argv.push_back(name.data());
  for (size_t i = 1; i < stage.words.size(); ++i) {
    argv.push_back(const_cast<char*>(stage.words[i].c_str()));
  }
  argv.push_back(nullptr);
  execv(command.program.c_str(), argv.data());
}

int RunBuiltin(const Command& command, const Stage& stage, const ShellContext& context) {
  dos::CallerOutput out(1);
  int status = command.builtin->run(stage, context, out);
  return out.Flush() ? status : 1;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int RunOneStage(const Command& command, const Stage& stage, const ShellContext& context,
                int output) {
  if (command.builtin != nullptr) {
    if (output >= 0) MoveTo(output, 1);
    return RunBuiltin(command, stage, context);
  }
  int console = output >= 0 ? fcntl(1, F_DUPFD_CLOEXEC, 10) : 1;
  if (output >= 0) MoveTo(output, 1);
  Exec(command, stage);
  Say(console, kBadCommand);
  return 1;
}

}  // namespace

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
  context.caller_fd = fcntl(0, F_DUPFD_CLOEXEC, 10);
  const int console = fcntl(1, F_DUPFD_CLOEXEC, 10);
  std::vector<pid_t> children;
  int input = -1;  // the read end of the pipe from the stage before
  bool started = true;
  for (size_t i = 0; i < count; ++i) {
    int pipe_fds[2] = {-1, -1};
    if (i + 1 < count && pipe2(pipe_fds, O_CLOEXEC) != 0) {
      started = false;
      break;
    }
    pid_t pid = fork();
    if (pid == 0) {
      if (input >= 0 && input != 0) dup2(input, 0);
      int out = outputs[i] >= 0 ? outputs[i] : pipe_fds[1];
      if (out >= 0 && out != 1) dup2(out, 1);
      // A stage keeps no other end of any pipe open, or the stage after it
      // would never see the end of its input.
      for (int fd : {input, pipe_fds[0], pipe_fds[1]}) {
        if (fd > 1) close(fd);
      }
      for (int fd : outputs) {
        if (fd > 1) close(fd);
      }
      if (commands[i].builtin != nullptr) _exit(RunBuiltin(commands[i], stages[i], context));
      Exec(commands[i], stages[i]);
      Say(console, kBadCommand);
      _exit(1);
    }
    if (input >= 0) close(input);
    if (pipe_fds[1] >= 0) close(pipe_fds[1]);
    input = pipe_fds[0];
    if (pid < 0) {
      started = false;
      break;
    }
    children.push_back(pid);
  }
  if (input >= 0) close(input);
  CloseAll(outputs);
  int status = 1;
  for (pid_t pid : children) status = WaitFor(pid);
  if (!started) {
    Say(console, kInsufficientMemory);
    status = 1;
  }
  return status;
}

}  // namespace shell
