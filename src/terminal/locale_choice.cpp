#include "terminal/locale_choice.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

namespace rw {
namespace {

// "UTF-8", "utf8", "Utf_8": the same code set however it is spelled.
bool IsUtf8Name(std::string_view codeset) {
  std::string_view wanted = "utf8";
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    if (wanted.empty()) return false;
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != wanted.front()) return false;
    wanted.remove_prefix(1);
  }
  return wanted.empty();
}

// The code set part of a locale name: between the dot and the modifier, or the whole name
// where it has no dot.
std::string_view CodesetOf(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
  return name.substr(0, name.find('@'));
}

bool IsSet(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

bool SpeaksUtf8(const char* loadedCodeset, const char* lcAll, const char* lcCtype,
                const char* lang) {
  if (loadedCodeset != nullptr) return IsUtf8Name(loadedCodeset);
  for (const char* name : {lcAll, lcCtype, lang}) {
    if (IsSet(name)) return IsUtf8Name(CodesetOf(name));
  }
  return false;
}

const char* FirstUtf8Locale(const std::function<bool(const char* name)>& loadsAsUtf8) {
  // glibc and musl have C.UTF-8 (glibc once spelt it C.utf8); macOS calls its own "UTF-8" for
  // the character type alone, and it and the BSDs without C.UTF-8 ship en_US.UTF-8.
  for (const char* name : {"C.UTF-8", "C.utf8", "UTF-8", "en_US.UTF-8", "en_US.utf8"}) {
    if (loadsAsUtf8(name)) return name;
  }
  return nullptr;
}

bool ChooseCharacterLocale() {
  const bool loaded = std::setlocale(LC_CTYPE, "") != nullptr;
  const bool utf8 = SpeaksUtf8(loaded ? nl_langinfo(CODESET) : nullptr, std::getenv("LC_ALL"),
                               std::getenv("LC_CTYPE"), std::getenv("LANG"));
  if (!utf8 || loaded) return utf8;
  const char* chosen = FirstUtf8Locale([](const char* name) {
    return std::setlocale(LC_CTYPE, name) != nullptr && IsUtf8Name(nl_langinfo(CODESET));
  });
  if (!chosen) std::setlocale(LC_CTYPE, "C");
  return chosen != nullptr;
}

}  // namespace rw
