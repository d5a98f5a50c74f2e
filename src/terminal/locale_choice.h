#pragma once
// Whether the terminal speaks UTF-8, which decides between box drawing and ASCII stand-ins.

#include <functional>

namespace rw {

// `loadedCodeset` is the code set of the locale the environment asked for (nl_langinfo after
// setlocale), or null when that locale could not be loaded. A loaded locale decides by its
// code set. One that could not be loaded (a name sent over ssh, a small container without the
// locale) is judged by its name: the first of LC_ALL, LC_CTYPE and LANG that is set and not
// empty, as the C library would have chosen, speaks UTF-8 when its code set says so
// ("en_US.UTF-8", "de_DE.utf8@euro", or just "UTF-8").
bool SpeaksUtf8(const char* loadedCodeset, const char* lcAll, const char* lcCtype,
                const char* lang);

// Sets the character type locale the environment asks for and tells whether the terminal
// speaks UTF-8. Where it does but that locale is not installed, a UTF-8 locale the system has
// is set, so character widths are known; without any, the answer is no.
bool ChooseCharacterLocale();

// The first UTF-8 locale of the names systems give it ("C.UTF-8", "UTF-8", "en_US.UTF-8"...)
// that `loadsAsUtf8` can load, or null where there is none.
const char* FirstUtf8Locale(const std::function<bool(const char* name)>& loadsAsUtf8);

}  // namespace rw
