// A caller's screen: the door's bytes fed through libvterm at 80x25.
//
// libvterm emulates the VT100 family, not an ANSI-BBS terminal, so the
// bytes are mapped first to what a BBS terminal does with them: code page
// 437 to UTF-8 (libvterm draws Unicode); ESC [ s and ESC [ u (save and
// restore the cursor, which a VT100 reads as other sequences) to ESC 7 and
// ESC 8; and ESC [ 2 J to ESC [ 2 J ESC [ H, since an ANSI-BBS terminal homes
// the cursor when it clears the screen and a VT100 leaves it where it was.
#pragma once

#include <cstdint>
#include <string>

struct VTerm;
struct VTermScreen;

namespace quarlo_test {

struct ScreenCell {
  char32_t ch = 0;  // 0 for an empty cell
  int fg = -1;      // palette index 0-7 (with bold: the bright one), -1 default
  int bg = -1;
  bool bold = false;
};

class TerminalScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  TerminalScreen();
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Feeds the door's bytes, mapped as above.
  void Feed(const std::string& cp437_bytes);
  // Feeds bytes as they are (already UTF-8 and VT100).
  void FeedRaw(const std::string& bytes);

  ScreenCell Cell(int row, int col) const;
  // The row's characters in UTF-8, trailing blanks dropped.
  std::string Row(int row) const;
  // Where the cursor is.
  int cursor_row() const;

  // Renders the screen with the PSF font (a console font with a Unicode
  // table, such as Uni2-VGA16) as a PNG at `path`; false on failure.
  bool WritePng(const std::string& font_path, const std::string& path) const;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

// The mapping described above, on its own.
std::string BbsToVt100(const std::string& cp437_bytes);

std::string Utf8Of(char32_t ch);

}  // namespace quarlo_test
