/*
 * Plays a caller's terminal: bytes from a program go into a libvterm screen, whose cells can be
 * read back or painted to a PNG. Feed first turns code page 437 and BBS cursor sequences into the
 * UTF-8 and VT100 forms that libvterm understands, while FeedRaw passes bytes on as they are. The
 * screen keeps its state between calls, so output may be fed in pieces and looked at in between.
 * WritePng takes glyph shapes from a console font and writes the image format by hand, with zlib
 * for compression and checksums.
 */
#include "terminal/terminal_screen.h"

#include <iconv.h>
#include <vterm.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <vector>

namespace quarlo_test {

namespace {

// Code page 437's upper half in Unicode, by the C library's own table
// (iconv), not the door's.
char32_t Cp437(unsigned char byte) {
  // Built on first use and then kept. Each entry starts as its own byte value, so ASCII and
  // control bytes pass unchanged; iconv then replaces the upper half, for instance 0xC4 with
  // U+2500, a horizontal line. A byte it can't convert keeps its value.
  static const std::vector<char32_t> table = [] {
    std::vector<char32_t> t(256);
    for (int i = 0; i < 256; ++i) t[i] = static_cast<char32_t>(i);
    // Naming the byte order keeps iconv from writing a byte order mark first, which would fill the
    // four bytes of `out`.
    iconv_t cd = iconv_open("UTF-32LE", "IBM437");
    for (int i = 0x80; i < 256; ++i) {
      char in = static_cast<char>(i);
      char32_t out = 0;
      char* from = &in;
      size_t from_left = 1;
      char* to = reinterpret_cast<char*>(&out);
      size_t to_left = sizeof out;
      if (iconv(cd, &from, &from_left, &to, &to_left) != (size_t)-1) t[i] = out;
    }
    iconv_close(cd);
    return t;
  }();
  return table[byte];
}

}  // namespace

// Encodes code points up to U+FFFF in one to three bytes: U+2500 becomes E2 94 80.
std::string Utf8Of(char32_t ch) {
  std::string s;
  if (ch < 0x80) {
    s += static_cast<char>(ch);
  } else if (ch < 0x800) {
    s += static_cast<char>(0xC0 | (ch >> 6));
    s += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (ch >> 12));
    s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return s;
}

// Each sequence has to lie whole within one call to be recognised. Other escape sequences consist
// of ASCII bytes, so they come through the table unchanged.
std::string BbsToVt100(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes.compare(i, 3, "\x1b[s") == 0) {
      // The literal is split because "\x1b7" would be read as one longer hex escape. The same goes
      // for the 8 below.
      out +=
          "\x1b"
          "7";
      // The loop's own ++i takes the third byte of the sequence.
      i += 2;
    } else if (bytes.compare(i, 3, "\x1b[u") == 0) {
      out +=
          "\x1b"
          "8";
      i += 2;
    } else if (bytes.compare(i, 4, "\x1b[2J") == 0) {
      // A PC's ANSI driver also homes the cursor when it clears the screen; a VT100 leaves it
      // where it was, so the move is added.
      out += "\x1b[2J\x1b[H";
      i += 3;
    } else {
      out += Utf8Of(Cp437(static_cast<unsigned char>(bytes[i])));
    }
  }
  return out;
}

TerminalScreen::TerminalScreen() {
  vt_ = vterm_new(kRows, kCols);
  // Feed delivers UTF-8, so without this the line-drawing characters would be taken byte by byte.
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

// Frees the screen as well, which belongs to vt_ and must not be freed separately.
TerminalScreen::~TerminalScreen() { vterm_free(vt_); }

void TerminalScreen::Feed(const std::string& bytes) { FeedRaw(BbsToVt100(bytes)); }

void TerminalScreen::FeedRaw(const std::string& bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

ScreenCell TerminalScreen::Cell(int row, int col) const {
  VTermScreenCell cell;
  VTermPos pos = {row, col};
  ScreenCell result;
  // A position off the screen gives a cell with its initial values. Default and RGB colours
  // likewise leave fg and bg untouched, and WritePng reads a negative value as the default colour.
  if (!vterm_screen_get_cell(screen_, pos, &cell)) return result;
  result.ch = cell.chars[0];
  result.bold = cell.attrs.bold;
  if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
    result.fg = cell.fg.indexed.idx;
  }
  if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
    result.bg = cell.bg.indexed.idx;
  }
  return result;
}

std::string TerminalScreen::Row(int row) const {
  std::string text;
  for (int col = 0; col < kCols; ++col) {
    char32_t ch = Cell(row, col).ch;
    // A cell nothing was written to holds 0 and reads as a space, so a blank row comes out as an
    // empty string. The text is UTF-8: a byte offset in it is not a column.
    text += Utf8Of(ch == 0 ? U' ' : ch);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int TerminalScreen::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

namespace {

// A PSF1 or PSF2 console font with its Unicode table.
struct Font {
  int width = 8;
  int height = 16;
  int bytes_per_glyph = 16;
  std::vector<unsigned char> glyphs;
  std::map<char32_t, int> index;

  bool Load(const std::string& path) {
    // gzopen also reads files that are not compressed, so a plain .psf works too.
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    std::vector<unsigned char> data;
    unsigned char buffer[65536];
    int n;
    while ((n = gzread(in, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
    gzclose(in);
    if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04) return false;  // PSF1 only
    const int count = (data[2] & 1) ? 512 : 256;
    // Glyphs are 8 pixels wide, one byte per pixel row, so the height is also the size of a glyph.
    height = bytes_per_glyph = data[3];
    // 256 glyphs of 16 bytes put the table at 4 + 4096 = 4100. The check below keeps the glyph
    // copy within the data.
    const size_t table = 4 + static_cast<size_t>(count) * bytes_per_glyph;
    if (data.size() < table) return false;
    glyphs.assign(data.begin() + 4, data.begin() + table);
    // The Unicode table: per glyph, 16-bit code points up to 0xFFFF
    // (0xFFFE starts a sequence, skipped).
    size_t at = table;
    for (int glyph = 0; glyph < count && at + 1 < data.size(); ++glyph) {
      bool in_sequence = false;
      for (; at + 1 < data.size(); at += 2) {
        const char32_t cp = data[at] | (data[at + 1] << 8);
        if (cp == 0xFFFF) {
          at += 2;
          break;
        }
        if (cp == 0xFFFE) in_sequence = true;
        // The first glyph listed for a code point wins.
        if (!in_sequence && !index.count(cp)) index[cp] = glyph;
      }
    }
    return true;
  }

  const unsigned char* Glyph(char32_t ch) const {
    auto it = index.find(ch);
    // A missing character is drawn as '?'. If the font lacks that too, the null result makes
    // WritePng paint plain background.
    if (it == index.end()) it = index.find(U'?');
    if (it == index.end()) return nullptr;
    return &glyphs[static_cast<size_t>(it->second) * bytes_per_glyph];
  }
};

// The eight colours of a PC's text mode, dark and bright.
const unsigned char kPalette[16][3] = {
    {0, 0, 0},     {170, 0, 0},     {0, 170, 0},    {170, 85, 0},    {0, 0, 170},   {170, 0, 170},
    {0, 170, 170}, {170, 170, 170}, {85, 85, 85},   {255, 85, 85},   {85, 255, 85}, {255, 255, 85},
    {85, 85, 255}, {255, 85, 255},  {85, 255, 255}, {255, 255, 255},
};

// Writes one PNG chunk: length, type, data and checksum, with numbers high byte first, so a
// 13-byte header has the length 00 00 00 0D. The checksum covers type and data but not the length.
void Chunk(FILE* out, const char* type, const std::vector<unsigned char>& data) {
  unsigned char length[4] = {
      static_cast<unsigned char>(data.size() >> 24), static_cast<unsigned char>(data.size() >> 16),
      static_cast<unsigned char>(data.size() >> 8), static_cast<unsigned char>(data.size())};
  fwrite(length, 1, 4, out);
  fwrite(type, 1, 4, out);
  if (!data.empty()) fwrite(data.data(), 1, data.size(), out);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  // zlib's crc32 starts over when given a null buffer, which an empty vector may hand it; skipping
  // the call keeps the checksum of the type.
  if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  unsigned char c[4] = {static_cast<unsigned char>(crc >> 24),
                        static_cast<unsigned char>(crc >> 16), static_cast<unsigned char>(crc >> 8),
                        static_cast<unsigned char>(crc)};
  fwrite(c, 1, 4, out);
}

}  // namespace

bool TerminalScreen::WritePng(const std::string& font_path, const std::string& path) const {
  Font font;
  if (!font.Load(font_path)) return false;
  const int width = kCols * font.width;
  const int height = kRows * font.height;
  std::vector<unsigned char> raw;
  // Each pixel row is one filter byte and three bytes per pixel: at 80 by 25 cells and 16 lines a
  // glyph, 400 * (1 + 1920) = 768400 bytes.
  raw.reserve(static_cast<size_t>(height) * (1 + width * 3));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    const int row = y / font.height;
    for (int x = 0; x < width; ++x) {
      const ScreenCell cell = Cell(row, x / font.width);
      int fg = cell.fg < 0 ? 7 : cell.fg;
      // Bold selects the bright half of the palette, as on a PC: red 1 becomes 9. Backgrounds are
      // masked to the dark half, so 12 becomes 4.
      if (cell.bold && fg < 8) fg += 8;
      const int bg = cell.bg < 0 ? 0 : cell.bg & 7;
      const unsigned char* glyph = font.Glyph(cell.ch == 0 ? U' ' : cell.ch);
      // The top bit is the leftmost pixel: column 3 of a glyph tests 0x80 >> 3 = 0x10.
      const bool on = glyph != nullptr && (glyph[y % font.height] & (0x80 >> (x % font.width)));
      const unsigned char* rgb = kPalette[on ? fg : bg];
      raw.insert(raw.end(), rgb, rgb + 3);
    }
  }
  // An upper limit on entry to compress2, which replaces it with the true size; the vector is cut
  // to that afterwards.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) !=
      Z_OK) {
    return false;
  }
  packed.resize(packed_size);
  // Opened only now, so a bad font or failed compression leaves an existing picture untouched.
  FILE* out = fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  fwrite("\x89PNG\r\n\x1a\n", 1, 8, out);
  // Width and height, high byte first, then 8 bits per channel and colour type 2, plain RGB, to
  // match the three bytes per pixel above.
  std::vector<unsigned char> header = {static_cast<unsigned char>(width >> 24),
                                       static_cast<unsigned char>(width >> 16),
                                       static_cast<unsigned char>(width >> 8),
                                       static_cast<unsigned char>(width),
                                       static_cast<unsigned char>(height >> 24),
                                       static_cast<unsigned char>(height >> 16),
                                       static_cast<unsigned char>(height >> 8),
                                       static_cast<unsigned char>(height),
                                       8,
                                       2,
                                       0,
                                       0,
                                       0};
  Chunk(out, "IHDR", header);
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", {});
  // Closing flushes what is still buffered, so a write that fails at that point makes the result
  // false.
  return fclose(out) == 0;
}

}  // namespace quarlo_test
