// Paired timing for the benchmarks: runs several commands in turn, round
// after round, and prints one line a round with each command's wall time in
// nanoseconds, so that a change in the machine's load falls on all of them
// alike and a ratio can be taken within each round.
//
//   timer ROUNDS [-i FILE] [-o null|pty] [-d DIR] -- [<FILE] CMD ARGS... [-- ...]...
//
// -i gives every command FILE as standard input (default /dev/null), and
// <FILE before a command gives that one FILE; -o says
// where standard output goes: /dev/null, or a pseudo-terminal in raw mode
// whose other side another process reads and throws away, as a caller's
// line would take it. -d runs the commands in DIR. A command that exits
// non-zero is still timed; its status is reported on standard error once.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static long long Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

// A pseudo-terminal whose master side a child process drains; returns the
// slave's descriptor.
static int OpenDrainedPty(pid_t* drainer) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) return -1;
  struct termios raw;
  if (tcgetattr(slave, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
  }
  *drainer = fork();
  if (*drainer == 0) {
    close(slave);
    char buffer[65536];
    while (read(master, buffer, sizeof buffer) > 0) {
    }
    _exit(0);
  }
  close(master);
  return slave;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: timer ROUNDS [-i FILE] [-o null|pty] [-d DIR] -- CMD... [-- CMD...]...\n");
    return 2;
  }
  const int rounds = atoi(argv[1]);
  const char* input = "/dev/null";
  const char* output = "null";
  const char* dir = NULL;
  int at = 2;
  for (; at < argc && strcmp(argv[at], "--") != 0; at += 2) {
    if (at + 1 >= argc) return 2;
    if (strcmp(argv[at], "-i") == 0) input = argv[at + 1];
    else if (strcmp(argv[at], "-o") == 0) output = argv[at + 1];
    else if (strcmp(argv[at], "-d") == 0) dir = argv[at + 1];
    else return 2;
  }
  char** commands[64];
  int count = 0;
  for (; at < argc && count < 64; ++at) {
    if (strcmp(argv[at], "--") == 0) {
      argv[at] = NULL;
      if (at + 1 < argc) commands[count++] = &argv[at + 1];
    }
  }
  if (dir != NULL && chdir(dir) != 0) {
    perror(dir);
    return 2;
  }
  pid_t drainer = -1;
  int out = strcmp(output, "pty") == 0 ? OpenDrainedPty(&drainer) : open("/dev/null", O_WRONLY);
  if (out < 0) {
    perror(output);
    return 2;
  }
  int warned[64] = {0};
  for (int r = 0; r < rounds; ++r) {
    for (int c = 0; c < count; ++c) {
      char** command = commands[c];
      const char* from = input;
      if (command[0] != NULL && command[0][0] == '<') from = *command++ + 1;
      int in = open(from, O_RDONLY);
      if (in < 0) {
        perror(from);
        return 2;
      }
      const long long start = Now();
      pid_t child = fork();
      if (child == 0) {
        dup2(in, 0);
        dup2(out, 1);
        execvp(command[0], command);
        _exit(127);
      }
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      const long long end = Now();
      close(in);
      if (status != 0 && !warned[c]) {
        warned[c] = 1;
        fprintf(stderr, "timer: %s exits with status %d\n", command[0], status);
      }
      printf("%s%lld", c == 0 ? "" : " ", end - start);
    }
    printf("\n");
    fflush(stdout);
  }
  close(out);
  if (drainer > 0) {
    kill(drainer, SIGTERM);
    waitpid(drainer, NULL, 0);
  }
  return 0;
}
