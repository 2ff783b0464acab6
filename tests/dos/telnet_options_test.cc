#include "dos/telnet_options.h"

#include <gtest/gtest.h>

#include <string>

namespace dos {
namespace {

using namespace std::string_literals;

// What a server that has (or has not) made its opening offers gives the
// reader and answers the caller, the offers included, for the caller's
// bytes fed one at a time.
struct Exchange {
  std::string data;
  std::string answers;
  bool server_echoes = false;
};

Exchange Negotiate(const std::string& sent, bool offered) {
  TelnetOptions options;
  Exchange seen;
  if (offered) options.Offer();
  auto take_answers = [&] {
    seen.answers.append(reinterpret_cast<const char*>(options.answers()),
                        static_cast<size_t>(options.answer_count()));
    options.Sent();
  };
  take_answers();
  for (char c : sent) {
    const int data = options.Take(static_cast<uint8_t>(c));
    if (data != TelnetOptions::kNothing) seen.data += static_cast<char>(data);
    take_answers();
  }
  seen.server_echoes = options.server_echoes();
  return seen;
}

// The bytes of the protocol, spelt out.
const std::string IAC = "\xFF", WILL = "\xFB", WONT = "\xFC", DO = "\xFD", DONT = "\xFE",
                  SB = "\xFA", SE = "\xF0";
const std::string BINARY = "\0"s, ECHO = "\x01", SGA = "\x03", TTYPE = "\x18", NAWS = "\x1F",
                  LINEMODE = "\x22";
const std::string kOffers = IAC + WILL + ECHO + IAC + WILL + SGA;

TEST(TelnetOptionsTest, TakesTheOptionBytesOffAndAnswersAsAnEchoingServer) {
  const struct {
    const char* what;
    bool offered;
    std::string sent;
    std::string data;
    std::string answers;
    bool server_echoes;
  } cases[] = {
      {"plain text passes", false, "v\r\n", "v\r\n", "", false},
      {"the opening offers", true, "", "", kOffers, true},
      {"a doubled 255 is one data byte", false, "a" + IAC + IAC + "b", "a\xFF"s + "b", "", false},
      // The answer to an offer asks nothing back.
      {"the caller agrees to both", true, IAC + DO + ECHO + IAC + DO + SGA + "q\r\0"s, "q\r\0"s,
       kOffers, true},
      // A line-mode client echoes and edits itself.
      {"the caller refuses the echo", true, IAC + DONT + ECHO + "GAMES\r\n", "GAMES\r\n", kOffers,
       false},
      {"an agreed echo given up", true, IAC + DO + ECHO + IAC + DONT + ECHO, "",
       kOffers + IAC + WONT + ECHO, false},
      // "mode character" after line mode: the echo asked for again.
      {"a refused echo asked for later", true, IAC + DONT + ECHO + IAC + DO + ECHO, "",
       kOffers + IAC + WILL + ECHO, true},
      {"asked before any offer", false, IAC + DO + ECHO + IAC + DO + SGA, "",
       IAC + WILL + ECHO + IAC + WILL + SGA, true},
      {"asked twice, answered once", false, IAC + DO + ECHO + IAC + DO + ECHO, "",
       IAC + WILL + ECHO, true},
      // What a Unix telnet client opens with on port 23.
      {"the client's own offers", true,
       IAC + DO + SGA + IAC + WILL + TTYPE + IAC + WILL + NAWS + IAC + WILL + SGA + "x", "x",
       kOffers + IAC + DONT + TTYPE + IAC + DONT + NAWS + IAC + DO + SGA, true},
      {"line mode offered by the client", true, IAC + WILL + LINEMODE + IAC + DONT + ECHO, "",
       kOffers + IAC + DONT + LINEMODE, false},
      {"an option we never do", false, IAC + DO + TTYPE + IAC + DONT + TTYPE + IAC + WONT + NAWS,
       "", IAC + WONT + TTYPE, false},
      {"binary both ways", false, IAC + DO + BINARY + IAC + WILL + BINARY, "",
       IAC + WILL + BINARY + IAC + DO + BINARY, false},
      // A window of 80 by 255 columns holds an escaped 255.
      {"a subnegotiation is dropped whole", false,
       "a" + IAC + SB + NAWS + "\0P\0"s + IAC + IAC + IAC + SE + "b", "ab", "", false},
      {"a terminal type", false, IAC + SB + TTYPE + "\0ANSI"s + IAC + SE + "1", "1", "", false},
      {"single commands are dropped", false, "a" + IAC + "\xF1" + IAC + "\xF9" + "b", "ab", "",
       false},
      {"Erase Character is a Backspace", false, "ab" + IAC + "\xF7", "ab\b", "", false},
      {"a command cut off at the end", false, "z" + IAC, "z", "", false},
  };
  for (const auto& c : cases) {
    const Exchange seen = Negotiate(c.sent, c.offered);
    EXPECT_EQ(seen.data, c.data) << c.what;
    EXPECT_EQ(seen.answers, c.answers) << c.what;
    EXPECT_EQ(seen.server_echoes, c.server_echoes) << c.what;
  }
}

}  // namespace
}  // namespace dos
