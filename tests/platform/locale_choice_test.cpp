#include "platform/locale_choice.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace rw
