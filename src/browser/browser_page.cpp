#include "browser/browser_page.h"

#include "platform/pc_keys.h"
#include "platform/utf8.h"

namespace rw {
namespace {

struct NamedBrowserKey {
  std::string_view name;
  NamedKey key;
};

constexpr NamedBrowserKey kNamedKeys[] = {
    {"F1", NamedKey::kF1},          {"F2", NamedKey::kF2},
    {"F3", NamedKey::kF3},          {"F4", NamedKey::kF4},
    {"F5", NamedKey::kF5},          {"F6", NamedKey::kF6},
    {"F7", NamedKey::kF7},          {"F8", NamedKey::kF8},
    {"F9", NamedKey::kF9},          {"F10", NamedKey::kF10},
    {"F11", NamedKey::kF11},        {"F12", NamedKey::kF12},
    {"ArrowUp", NamedKey::kUp},     {"ArrowDown", NamedKey::kDown},
    {"ArrowLeft", NamedKey::kLeft}, {"ArrowRight", NamedKey::kRight},
    {"Home", NamedKey::kHome},      {"End", NamedKey::kEnd},
    {"PageUp", NamedKey::kPgUp},    {"PageDown", NamedKey::kPgDn},
    {"Insert", NamedKey::kIns},     {"Delete", NamedKey::kDel},
};

// The keys that are one control character on the PC, and the byte each gives.
std::optional<char> ControlByte(std::string_view key) {
  if (key == "Enter") return '\r';
  if (key == "Backspace") return '\b';
  if (key == "Escape") return '\x1b';
  return std::nullopt;
}

}  // namespace

std::string PcKeyOfBrowserKey(std::string_view key, unsigned mods) {
  const bool alt = (mods & (mod::kAlt | mod::kMeta)) != 0;
  if (key.size() == 1) {
    const auto byte = static_cast<unsigned char>(key[0]);
    if (byte < 0x20 || byte > 0x7e) return {};
    // Alt with a key is one extended key on the PC, never the key itself: an Alt-Y pressed by
    // chance must not answer yes.
    return alt ? AltKeyBytes(byte) : std::string(1, key[0]);
  }
  if (const std::optional<char> control = ControlByte(key)) {
    if (*control == '\r') return PcKeyBytes(NamedKey::kEnter, mods);
    return alt ? AltKeyBytes(static_cast<unsigned char>(*control)) : std::string(1, *control);
  }
  for (const NamedBrowserKey& named : kNamedKeys) {
    if (named.name == key) return PcKeyBytes(named.key, mods);
  }
  return {};
}

std::string ConsoleText(const ScreenImage& screen) {
  std::string text;
  text.reserve(kRows * (kCols + 1));
  for (int row = 0; row < kRows; ++row) {
    if (row > 0) text += '\n';
    for (const char32_t cell : screen.cells[row]) AppendUtf8(text, cell);
  }
  return text;
}

}  // namespace rw
