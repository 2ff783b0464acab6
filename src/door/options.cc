/*
 * Sets Door.QuickMode from the command line and prints the usage text when the first parameter is
 * empty.
 */
#include "door/options.h"

#include <string_view>

#include "door/check_sites.h"
#include "door/door_state.h"
#include "services/io_errors.h"
#include "services/process.h"
#include "services/text_stream.h"

namespace {

constexpr std::string_view kUsageText[] = {
    "No parameters Specified.  Format is:",      "",
    "QUARLO /q              for QuickBBS",       "   or",
    "QUARLO /r              for RBBS-PC",        "",
    "QUARLO will continue in NON-GRAPHICS MODE", "",
};

}  // namespace

void ParseOptions() {
  Door.QuickMode = false;
  ShortString<127> parameter;
  Parameter(1, parameter);
  if (parameter.empty()) {
    // Each usage line gets its own site: 0x0010 for the first, 0x0017 for the eighth.
    uint16_t site = 0x0010;
    for (std::string_view line : kUsageText) {
      if (!line.empty()) WriteText(StandardOutput, line);
      WriteLineEnd(StandardOutput);
      CheckIo(kOptionsSegment, site++);
    }
  }
  int count = ParameterCount();
  for (int i = 1; i <= count; ++i) {
    Parameter(i, parameter);
    // Counts in whatever position it stands; other parameters are passed over, so "/r" leaves
    // QuickMode false.
    if (parameter.view() == "/q" || parameter.view() == "/Q") Door.QuickMode = true;
  }
}
