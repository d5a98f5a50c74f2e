#include "terminal/locale_choice.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace rw {
namespace {

TEST(LocaleChoice, UtfEightWhereTheLocaleSaysSoOrItsNameDoesWhereItCannotBeLoaded) {
  struct Case {
    const char* loaded;  // the code set of the locale loaded, null when none could be
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  };
  const std::vector<Case> cases = {
      {"UTF-8", nullptr, nullptr, "en_US.UTF-8", true},
      {"ANSI_X3.4-1968", nullptr, nullptr, "C", false},
      {"ISO-8859-1", nullptr, nullptr, "de_DE.UTF-8", false},  // a loaded locale decides
      {nullptr, nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, nullptr, "en_US.utf8", true},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8@euro", true},
      {nullptr, nullptr, "UTF-8", nullptr, true},  // as macOS sends it over ssh
      {nullptr, nullptr, nullptr, "de_DE.ISO-8859-1", false},
      {nullptr, nullptr, nullptr, "de_DE@euro", false},
      {nullptr, nullptr, nullptr, "en_US", false},
      {nullptr, nullptr, nullptr, "xx_YY.UTF-16", false},
      {nullptr, nullptr, nullptr, nullptr, false},
      {nullptr, "C", "en_US.UTF-8", "en_US.UTF-8", false},  // LC_ALL first
      {nullptr, "fr_FR.UTF-8", "C", "C", true},
      {nullptr, nullptr, "C", "en_US.UTF-8", false},  // then LC_CTYPE
      {nullptr, nullptr, "pt_BR.UTF-8", "C", true},
      {nullptr, "", "", "en_US.UTF-8", true},  // empty is not set
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpeaksUtf8(c.loaded, c.lcAll, c.lcCtype, c.lang), c.utf8)
        << (c.loaded ? c.loaded : "(not loaded)") << " LC_ALL=" << (c.lcAll ? c.lcAll : "-")
        << " LC_CTYPE=" << (c.lcCtype ? c.lcCtype : "-") << " LANG=" << (c.lang ? c.lang : "-");
  }
}

// Where the environment's UTF-8 locale is not installed, a UTF-8 locale the system has stands
// in: C.UTF-8 where there is one, else the names macOS and the BSDs give theirs.
TEST(LocaleChoice, AUtf8LocaleIsFoundUnderTheNamesEachSystemGivesIt) {
  struct Case {
    const char* system;
    std::set<std::string> installed;
    const char* chosen;
  };
  const std::vector<Case> cases = {
      {"glibc or musl", {"C.UTF-8", "en_US.UTF-8"}, "C.UTF-8"},
      {"an older glibc", {"C.utf8"}, "C.utf8"},
      {"macOS", {"UTF-8", "en_US.UTF-8"}, "UTF-8"},
      {"a BSD without C.UTF-8", {"en_US.UTF-8", "de_DE.ISO8859-1"}, "en_US.UTF-8"},
      {"none at all", {"POSIX"}, nullptr},
  };
  for (const Case& c : cases) {
    const char* chosen =
        FirstUtf8Locale([&](const char* name) { return c.installed.count(name) > 0; });
    EXPECT_STREQ(chosen, c.chosen) << c.system;
  }
}

}  // namespace
}  // namespace rw
