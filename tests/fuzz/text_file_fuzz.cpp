// Any bytes as "rigwain.txt": one line for each line end (and one for a last unended line),
// exactly one cell for each character (a byte of a PC file, a whole sequence of a UTF-8 one),
// the file read as UTF-8 exactly when it is valid UTF-8 throughout, no cell ever a control
// character (C0, DEL or C1), and nothing the terminal is sent for a cell a control either.

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "instructions/instructions.h"
#include "shell/pc_charset.h"
#include "terminal/render.h"

namespace {

// Well-formed UTF-8, written apart from the game's decoder: shortest forms only, no
// surrogates, nothing above U+10FFFF. Appends the code points read.
bool DecodeUtf8(std::string_view bytes, std::vector<char32_t>& out) {
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    int n = 0;
    char32_t c = 0, low = 0;
    if (b < 0x80) {
      n = 0, c = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      n = 1, c = b & 0x1F, low = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 2, c = b & 0x0F, low = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 3, c = b & 0x07, low = 0x10000;
    } else {
      return false;
    }
    if (n > 0 && i + n >= bytes.size()) return false;
    for (int k = 1; k <= n; ++k) {
      const uint8_t next = static_cast<uint8_t>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    if (c < low || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out.push_back(c);
    i += n + 1;
  }
  return true;
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

// What a terminal is sent for a cell holds no control byte nor a C1 control in UTF-8.
void CheckSentToTerminal(char32_t cell) {
  const std::string utf8 = rw::CellGlyph(cell, rw::Glyphs::kUtf8);
  std::vector<char32_t> sent;
  FUZZ_CHECK(DecodeUtf8(utf8, sent));
  FUZZ_CHECK(sent.size() == 1);
  FUZZ_CHECK(!IsControl(sent[0]));
  const std::string ascii = rw::CellGlyph(cell, rw::Glyphs::kAscii);
  FUZZ_CHECK(ascii.size() == 1 && ascii[0] >= 0x20 && ascii[0] < 0x7F);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The terminal's width rules are those of a UTF-8 locale, as the game's host sets up.
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::u32string> lines = rw::TextFileLines(bytes);

  std::vector<char32_t> ignored;
  const bool utf8 = DecodeUtf8(bytes, ignored);

  size_t start = 0;
  size_t count = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (end < bytes.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    FUZZ_CHECK(count < lines.size());
    const std::u32string& cells = lines[count++];
    if (utf8) {
      std::vector<char32_t> characters;
      FUZZ_CHECK(DecodeUtf8(line, characters));
      FUZZ_CHECK(cells.size() == characters.size());
      for (size_t i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        FUZZ_CHECK(cells[i] == (IsControl(c) ? rw::PcGlyph(static_cast<uint8_t>(c)) : c));
      }
    } else {
      FUZZ_CHECK(cells.size() == line.size());
      for (size_t i = 0; i < line.size(); ++i) {
        FUZZ_CHECK(cells[i] == rw::PcGlyph(static_cast<uint8_t>(line[i])));
      }
    }
    for (char32_t cell : cells) {
      FUZZ_CHECK(!IsControl(cell));
      CheckSentToTerminal(cell);
    }
    start = end + 1;
  }
  FUZZ_CHECK(count == lines.size());
  return 0;
}
