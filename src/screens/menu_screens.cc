/*
 * Sends the caller one of three fixed main menus, each held as a constant table of text pieces.
 * The three public functions differ only in the table and the site number they hand to one shared
 * template, which writes the entries in order to StandardOutput and checks for a pending error
 * after each. A lost connection therefore stops the door at the entry that met it, not at the end
 * of the screen. No state is kept between calls, and the caller's answer is read elsewhere.
 * StandardOutput must be open before a menu is shown.
 */
#include "screens/menu_screens.h"

#include <string_view>

#include "door/check_sites.h"
#include "screens/support_contacts.h"
#include "services/io_errors.h"
#include "services/text_stream.h"

namespace {

// One entry of a screen: its pieces, written one after the other, and
// whether a line end follows. The last entry of each screen is the prompt.
struct MenuEntry {
  // Five is the most that an entry needs: text, contact part, text, contact part, text. Pieces
  // that are not given stay empty and add nothing to the output, so an entry written as {} is a
  // blank line. An entry with a sixth piece would not compile.
  std::string_view pieces[5];
  // False is for the prompt alone, so that the cursor stays behind it.
  bool line_end;
};
constexpr bool kLineEnd = true;
constexpr bool kNoLineEnd = false;

// Bytes are code page 437; "\x1B" is the escape of the ANSI sequences.
constexpr MenuEntry kPlainMenu[] = {
    {{}, kLineEnd},
    {{"                  -= Quarlo =-"}, kLineEnd},
    {{"   ZIP/LZH/PAK/ARC Conversion and Viewing Door"}, kLineEnd},
    {{"                 Version 3.10"}, kLineEnd},
    {{}, kLineEnd},
    {{"  Support: RBBS-PC  : (", RbbsSupportNode, ") ", RbbsSupportPhone}, kLineEnd},
    {{"           QuickBBS : (", QuickSupportNode, ") ", QuickSupportPhone}, kLineEnd},
    {{}, kLineEnd},
    {{}, kLineEnd},
    {{"   VIEW LZH file                     CONVERT"}, kLineEnd},
    {{"   ----                              -------"}, kLineEnd},
    {{"(D)isplay a file inside a ZIP    (E) Self Extracting"}, kLineEnd},
    {{"(F)ile Listing                   (L) LHARC file"}, kLineEnd},
    {{"(V)iew a ZIP                     (P) PAK file"}, kLineEnd},
    {{"                                 (S) SEA style ARC"}, kLineEnd},
    {{}, kLineEnd},
    {{"                (Q)uit back to BBS"}, kLineEnd},
    {{}, kLineEnd},
    {{" Choice: "}, kNoLineEnd},
};

// Each row is 58 columns: a border, 56 columns, a border. The contact rows reach 56 as 23 of
// leading text with the bracket, 9 of node, 2 of ") ", 13 of telephone and 9 blanks, so a change
// of one part must be made good in the blanks. A hex escape takes in every hex digit that follows
// it; text that begins with 0-9 or A-F right after one must start a new string literal.
constexpr MenuEntry kBoxMenu[] = {
    {{"\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
      "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
      "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"},
     kLineEnd},
    {{"\xB3                   \xB0\xB1\xB2 Quarlo \xB2\xB1\xB0                       \xB3"},
     kLineEnd},
    {{"\xB3                                                        \xB3"}, kLineEnd},
    {{"\xB3  Support: RBBS-PC  : (", RbbsSupportNode, ") ", RbbsSupportPhone, "         \xB3"},
     kLineEnd},
    {{"\xB3           QuickBBS : (", QuickSupportNode, ") ", QuickSupportPhone, "         \xB3"},
     kLineEnd},
    {{"\xB3                                                        \xB3"}, kLineEnd},
    {{"\xB3     ZIP/LZH/PAK/ARC Conversion and Viewing Door        \xB3"}, kLineEnd},
    {{"\xB3                   Version 3.10                         \xB3"}, kLineEnd},
    {{"\xB3                                                        \xB3"}, kLineEnd},
    {{"\xB3     VIEW LZH file                     CONVERT          \xB3"}, kLineEnd},
    {{"\xB3     \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4                     "
      "\xC4\xC4\xC4\xC4\xC4\xC4\xC4          \xB3"},
     kLineEnd},
    {{"\xB3  (F)ile Listing                   (E) Self Extracting  \xB3"}, kLineEnd},
    {{"\xB3  (D)isplay a file inside a ZIP    (L) LHARC file       \xB3"}, kLineEnd},
    {{"\xB3  (V)iew a ZIP                     (P) PAK file         \xB3"}, kLineEnd},
    {{"\xB3                                   (S) SEA style ARC    \xB3"}, kLineEnd},
    {{"\xB3                                                        \xB3"}, kLineEnd},
    {{"\xB3                  (Q)uit back to BBS                    \xB3"}, kLineEnd},
    {{"\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
      "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
      "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"},
     kLineEnd},
    {{" Choice: "}, kNoLineEnd},
};

// Entries are not screen rows here. Most end by saving the cursor (ESC[s), and the next restores
// it (ESC[u), so the line end between them does not move the drawing; ESC[nH starts row n in
// mid-entry. The background turns black (40) before the line end and blue (44) after it. The
// entries work only in this order. The bottom border saves nothing: after the corner and ten bars,
// ESC[A goes up a row, the line end comes back down to column 1, and ESC[11C skips the 11 columns
// already drawn. ESC[0m then resets the colours for the prompt.
constexpr MenuEntry kAnsiMenu[] = {
    {{"\x1B[40m\x1B[2J\x1B[0;1;36;"
      "44m\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xCD\xB5\x1B[37mQuarlo\x1B[36m\xC6\xCD\xCD\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B["
      "44m\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xBB\x1B[2H\xBA         \x1B[0;36;44mZIP/LZH/P\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44mAK/ARC Conversion and Viewing Door        \x1B[1m\xBA\x1B[3H\xBA       "
      "\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m                 \x1B[0;36;44mVersion 3.10                    \x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m    \x1B[1m\xBA\x1B[4H\xBA                                             "
      "\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m               \xBA\x1B[5H\xBA         \x1B[0;36;44mSupport: RBBS-PC : "
      "\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m", RbbsSupportPhone, " - ", RbbsSupportNode,
      "       \x1B[1m\xBA\x1B[6H\xBA                 \x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m \x1B[0;36;44mQuickBBS: ", QuickSupportPhone, " - ", QuickSupportNode,
      "       \x1B[1m\xBA\x1B[40m"},
     kLineEnd},
    {{"\x1B[44m\x1B[7H\xBA                                                         \x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m   "
      "\xBA\x1B["
      "8H\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
      "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
      "\xC4\xC4\xC4\xC4\xC4\xC4\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB6\x1B[9H\xBA View                  "
      "       \x1B[0;36;44m\xB3  \x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m      \x1B[1mConversion           \xBA\x1B[10H\xBA ~~~~                "
      "\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m         \x1B[0;36;44m\xB3        \x1B[1m~~~~~~~~~~           "
      "\xBA\x1B[11H\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m\xBA \x1B[0;36;44m[\x1B[1mD\x1B[0;36;44m] Display file inside a ZIP\xB3   "
      "\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m     [\x1B[1mE\x1B[0;36;44m] Self-extracting  \x1B[1m\xBA\x1B[12H\xBA "
      "\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[0;36;44m[\x1B[1mF\x1B[0;36;44m] File Listing             \xB3        "
      "[\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m\x1B[1mL\x1B[0;36;44m] LZH file         \x1B[1m\xBA\x1B[13H\xBA "
      "\x1B[0;36;44m[\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m\x1B[1mV\x1B[0;36;44m] View a ZIP               \xB3        "
      "[\x1B[1mP\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[0;36;44m] PAK file         \x1B[1m\xBA\x1B[14H\xBA                        "
      "\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m      \x1B[0;36;44m\xB3        [\x1B[1mS\x1B[0;36;44m] SEA'a style "
      "ARC\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m  \x1B[1m\xBA\x1B[15H\xBA                    "
      "\x1B[0;36;44m[\x1B[1mQ\x1B[0;36;44m\x1B[40m\x1B[s"},
     kLineEnd},
    {{"\x1B[u\x1B[44m] Quit back to BBS                    "
      "\x1B[1m\xBA\x1B[16H\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\x1B[40m\x1B[A"},
     kLineEnd},
    {{"\x1B[11C\x1B["
      "44m\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xCD\xCD\xBC\x1B[0m"},
     kLineEnd},
    {{" Choice: "}, kNoLineEnd},
};

// N is deduced from the table, so an entry can be added or removed without a count to keep in
// step. Adding one in the middle moves the site numbers of all entries after it, and with them the
// locations in error reports.
template <size_t N>
void ShowMenu(const MenuEntry (&entries)[N], uint16_t first_site) {
  for (size_t i = 0; i < N; ++i) {
    // The pieces are written without a check between them. A failure in one stays in PendingError
    // until the CheckIo at the end of the entry finds it.
    for (std::string_view piece : entries[i].pieces) WriteText(StandardOutput, piece);
    if (entries[i].line_end) {
      WriteLineEnd(StandardOutput);
    } else {
      // This closes the prompt's output in place of a line end, so that what the caller types
      // appears on the same line.
      EndStatement(StandardOutput);
    }
    // Each entry's check names its own place: the screen's first site plus
    // the entry's number.
    CheckIo(kMenuScreensSegment, static_cast<uint16_t>(first_site + i));
  }
}

}  // namespace

// The first sites lie 0x100 apart, which leaves room for 256 entries before two screens would
// share a number. A failure at the prompt, entry 18 counted from 0, is reported here as offset
// 0x0112; the box menu has it at 0x0212, and the longer ANSI menu, with its prompt at entry 23, at
// 0x0317.
void ShowPlainMenu() { ShowMenu(kPlainMenu, 0x0100); }
void ShowBoxMenu() { ShowMenu(kBoxMenu, 0x0200); }
void ShowAnsiMenu() { ShowMenu(kAnsiMenu, 0x0300); }
