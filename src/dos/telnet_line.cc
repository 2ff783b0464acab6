/*
 * Decides whether the caller's line speaks telnet and, if so, takes the negotiation out of its
 * input. Start settles the mode from the setting or a byte already waiting; on a socket still
 * silent, Take settles it by the first byte it gets. Both go through BecomeTelnet, which queues
 * the offers and sends them. Take can change the mode or the echo without touching the
 * environment, so NameForPrograms must run again before a program is started.
 */
#include "dos/telnet_line.h"

#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "dos/write_all.h"

namespace dos {

namespace {

constexpr char kSetting[] = "QUARLO_TELNET";
constexpr char kDecision[] = "QUARLO_TELNET_LINE";
// Its values: the door echoes, or the caller's terminal sends whole lines.
constexpr char kEchoes[] = "echo";
constexpr char kLines[] = "lines";

bool SettingIs(const char* value, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (strcasecmp(value, name) == 0) return true;
  }
  return false;
}

bool IsSocket(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

TelnetLine::TelnetLine() {
  const char* decided = std::getenv(kDecision);
  if (decided == nullptr) return;
  const bool echoes = std::strcmp(decided, kEchoes) == 0;
  if (!echoes && std::strcmp(decided, kLines) != 0) return;
  mode_ = Mode::kTelnet;
  options_.AgreedBefore(echoes);
}

// An undecided line counts as raw here: telnet() is false, the state is 0 and the variable is
// removed.
int TelnetLine::NameForPrograms() {
  const int state = !telnet() ? 0 : server_echoes() ? 1 : 2;
  if (state == 0) {
    unsetenv(kDecision);
  } else {
    setenv(kDecision, state == 1 ? kEchoes : kLines, 1);
  }
  return state;
}

TelnetLine& CallerTelnet() {
  static TelnetLine line;
  return line;
}

void TelnetLine::Start(int fd) {
  // The door's own decision: what it inherited was someone else's.
  mode_ = Mode::kRaw;
  options_ = TelnetOptions();
  const char* setting = std::getenv(kSetting);
  const bool automatic = setting == nullptr || *setting == 0 || SettingIs(setting, {"auto"});
  if (setting != nullptr && SettingIs(setting, {"1", "yes", "on"})) {
    BecomeTelnet(fd);
  } else if (automatic && IsSocket(fd)) {
    mode_ = Mode::kUndecided;
    // What the caller sent before the door started decides now.
    uint8_t first = 0;
    // Peeking leaves the byte in the socket, so the reader still gets it for Take; with nothing
    // waiting the line stays undecided.
    if (recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT) == 1) {
      if (first == TelnetOptions::kIac) {
        BecomeTelnet(fd);
      } else {
        mode_ = Mode::kRaw;
      }
    }
  }
  NameForPrograms();
}

void TelnetLine::BecomeTelnet(int fd) {
  mode_ = Mode::kTelnet;
  options_.Offer();
  SendAnswers(fd);
}

void TelnetLine::SendAnswers(int fd) {
  if (options_.answer_count() == 0) return;
  // A failure shows at the door's own next write to the line.
  WriteAll(fd, options_.answers(), static_cast<size_t>(options_.answer_count()));
  options_.Sent();
}

int TelnetLine::Take(uint8_t byte, int fd) {
  if (mode_ == Mode::kUndecided) {
    if (byte == TelnetOptions::kIac) {
      // The offers go out first; the same IAC then goes on to options_.Take below, which needs it
      // to begin the command.
      BecomeTelnet(fd);
    } else {
      mode_ = Mode::kRaw;
    }
  }
  if (mode_ != Mode::kTelnet) return byte;
  const int data = options_.Take(byte);
  SendAnswers(fd);
  return data;
}

}  // namespace dos
