// A caller's BBS terminal for the telnet call test: connects to HOST PORT,
// passes the keys typed on its terminal to the line unchanged, and shows
// what the door sends as a BBS terminal would on the UTF-8 terminal it runs
// in (tmux): code page 437 decoded to UTF-8, the ANSI-BBS cursor save and
// restore and the homing clear mapped to their VT100 forms
// (terminal/terminal_screen.h says why). luit would do the decoding, but
// Debian's builds lack CP437.
//
//   bbs_client HOST PORT
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "terminal/terminal_screen.h"

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// How many bytes at the end of `text` may begin a sequence the mapping
// rewrites, to be held back until the rest arrives.
size_t PartialSequence(const std::string& text) {
  for (size_t keep = 3; keep > 0; --keep) {
    if (text.size() < keep) continue;
    std::string tail = text.substr(text.size() - keep);
    for (const char* whole : {"\x1b[s", "\x1b[u", "\x1b[2J"}) {
      if (std::string(whole).compare(0, keep, tail) == 0 && std::string(whole).size() > keep)
        return keep;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bbs_client HOST PORT\n");
    return 2;
  }
  int line = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[2])));
  inet_pton(AF_INET, argv[1], &address.sin_addr);
  if (connect(line, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::perror("bbs_client: connect");
    return 1;
  }
  termios saved;
  const bool tty = tcgetattr(0, &saved) == 0;
  if (tty) {
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
  }
  std::string held;
  char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{0, POLLIN, 0}, {line, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(0, buffer, sizeof buffer);
      if (n <= 0) break;
      if (!WriteAll(line, std::string(buffer, static_cast<size_t>(n)))) break;
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(line, buffer, sizeof buffer);
      if (n <= 0) break;
      held.append(buffer, static_cast<size_t>(n));
      const size_t keep = PartialSequence(held);
      WriteAll(1, quarlo_test::BbsToVt100(held.substr(0, held.size() - keep)));
      held.erase(0, held.size() - keep);
    }
  }
  WriteAll(1, quarlo_test::BbsToVt100(held));
  if (tty) tcsetattr(0, TCSANOW, &saved);
  close(line);
  return 0;
}
