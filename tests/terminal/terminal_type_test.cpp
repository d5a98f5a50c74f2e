/*
 * Compiles two terminfo entries at run time and checks what ReadTerminalType makes of them. The
 * fixture points TERMINFO at the compiled folder for the length of one test, so each read by name
 * has to come after SetUp. The key strings found go into a KeyDecoder, whose output is compared
 * with the expected PC keys, and the entry with its name goes to CanDrawOn, which decides whether
 * the screen may be drawn.
 */
#include "terminal/terminal_type.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

// Two terminal types of our own, compiled with tic into a folder of the test's, so what is
// read does not depend on the machine's database. The first borrows the odd key strings of
// several real terminals: the FreeBSD console's function and paging keys, a vt100's keypad
// function keys, a VT52's cursor keys.
constexpr char kEntries[] = R"(rigwain-keys|a terminal with key strings of its own,
	cup=\E[%i%p1%d;%p2%dH, clear=\E[H\E[2J,
	kf1=\E[M, kf4=\E[P, kf5=\EOt, kcuu1=\EA, kpp=\E[I, knp=\E[G, kich1=\E[L,
	kf13=\E[Y, kf14=\E[25~, kf25=\E[k, kf49=\E[w, kent=\EOM, kdch1=^?, kbs=^H,
	khlp=\E[28~, kund=\E[U, ka1=\EOw, kmous=\E[<,
rigwain-blind|a terminal that cannot place the cursor,
	clear=\E[H\E[2J, kf1=\EOP,
)";

class TerminalTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    folder_ = fs::temp_directory_path() / ("rigwain-terminfo-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    // The unnamed stream closes at the end of this statement, so the source is fully on disk
    // before tic opens it.
    std::ofstream(folder_ / "entries.src") << kEntries;
    const std::string compile =
        "tic -o '" + folder_.string() + "' '" + (folder_ / "entries.src").string() + "' 2>&1";
    ASSERT_EQ(std::system(compile.c_str()), 0) << "tic (from ncurses-bin) could not compile";
    const char* before = std::getenv("TERMINFO");
    if (before) saved_ = before;
    // Kept apart from the text so that a variable set to nothing is restored as set, not removed.
    hadTerminfo_ = before != nullptr;
    setenv("TERMINFO", folder_.c_str(), 1);
  }
  void TearDown() override {
    if (hadTerminfo_) {
      setenv("TERMINFO", saved_.c_str(), 1);
    } else {
      unsetenv("TERMINFO");
    }
    fs::remove_all(folder_);
  }

 private:
  fs::path folder_;
  std::string saved_;
  bool hadTerminfo_ = false;
};

// Each call builds a fresh decoder, so no half-read sequence leaks from one case into the next.
// Time is moved on by the escape delay after the last byte, because a lone ESC or an unfinished
// sequence can be told from a longer one only by waiting.
std::vector<std::string> Decode(const std::vector<TerminalKey>& own, const std::string& bytes) {
  KeyDecoder decoder(own);
  decoder.Feed(bytes);
  decoder.Tick(KeyDecoder::kEscDelay);
  std::vector<std::string> keys;
  while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
  return keys;
}

// Codes above 127, such as 141 or 255, may turn negative in a char, but the byte stays the same.
std::string Scan(int code) { return ExtendedKey(static_cast<char>(code)); }

TEST_F(TerminalTypes, TheEntrysKeyStringsAreReadAsThePcsKeys) {
  const TerminalType type = ReadTerminalType("rigwain-keys");
  ASSERT_TRUE(type.found);
  EXPECT_TRUE(type.placesCursor);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> keys;
  };
  // Function keys run in blocks of twelve: kf13 gives 84 (Shift-F1), kf25 gives 94 and kf49 gives
  // 104. By that count kf14 would be 85, yet its bytes ESC [25~ must give 86. The literal for Up
  // is split because \x1bA would be read as one hex escape.
  const std::vector<Case> cases = {
      {"F1, where the built-in forms know no key", "\x1b[M", {Scan(59)}},
      {"F4, where the built-in forms read F1", "\x1b[P", {Scan(62)}},
      {"F5, where the keypad would type 4", "\x1bOt", {Scan(63)}},
      {"Up, where Alt-A would be read",
       "\x1b"
       "A",
       {Scan(72)}},
      {"PgUp PgDn Ins", "\x1b[I\x1b[G\x1b[L", {Scan(73), Scan(81), Scan(82)}},
      {"F13 is Shift-F1", "\x1b[Y", {Scan(84)}},
      {"F25 is Ctrl-F1", "\x1b[k", {Scan(94)}},
      {"F49 is Alt-F1", "\x1b[w", {Scan(104)}},
      {"a string whose numbers say Shift-F3 stays Shift-F3", "\x1b[25~", {Scan(86)}},
      {"Help, whose numbers say Shift-F5", "\x1b[28~", {Scan(88)}},
      {"Undo, a key the PC never had", "\x1b[U", {Scan(255)}},
      {"the keypad's Enter", "12\x1bOM", {"1", "2", "\r"}},
      {"the keypad's 7 stays a digit", "\x1bOw", {"7"}},
      {"DEL stays Backspace though the entry calls it Delete", "\x7f", {"\b"}},
      {"the mouse is no key", "\x1b[<0;1;1Mq", {"q"}},
      {"the built-in forms still serve", "\x1bOP\x1b[1;5A", {Scan(59), Scan(141)}},
      {"Alt with a key", "\x1by", {Scan(21)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(type.keys, c.bytes), c.keys) << c.what;
}

TEST_F(TerminalTypes, OnlyTerminalsThatCanPlaceTheCursorAreDrawnOn) {
  struct Case {
    std::string name;
    std::optional<bool> found;  // none where the machine's database decides
    bool canDraw;
  };
  const std::vector<Case> cases = {
      {"rigwain-keys", true, true},      {"rigwain-blind", true, false},
      {"dumb", std::nullopt, false},  // refused by name, whatever the database holds
      {"no-such-terminal", false, true}, {"", false, true},
  };
  for (const Case& c : cases) {
    const TerminalType type = ReadTerminalType(c.name);
    // For "dumb" only the drawing decision is checked, since whether an entry exists varies by
    // machine.
    if (c.found) {
      EXPECT_EQ(type.found, *c.found) << c.name;
    }
    EXPECT_EQ(CanDrawOn(c.name, type), c.canDraw) << c.name;
  }
  // With no strings of its own, an unknown terminal leaves the decoder just its built-in forms.
  EXPECT_TRUE(ReadTerminalType("no-such-terminal").keys.empty());
}

}  // namespace
}  // namespace rw
