#include "platform/locale_choice.h"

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

bool ChooseCharacterLocale() {
  const bool loaded = std::setlocale(LC_CTYPE, "") != nullptr;
  const bool utf8 = SpeaksUtf8(loaded ? nl_langinfo(CODESET) : nullptr, std::getenv("LC_ALL"),
                               std::getenv("LC_CTYPE"), std::getenv("LANG"));
  if (!utf8 || loaded) return utf8;
  return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
}

}  // namespace rw
