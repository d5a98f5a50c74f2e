/*
 * Feeds terminal byte sequences to a KeyDecoder and checks which keys come out, with silence
 * played through Tick instead of a real clock. The table tests go through ExpectDecodes, which
 * sends the same bytes in one piece and then byte by byte, and wants the same keys both times. The
 * later tests drive Feed and Tick by hand, to pin down when a held escape settles, how much may be
 * held and what state is left for the next key.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rw {
namespace {

using Keys = std::vector<std::string>;

// Counts up from kF1, so it serves for F1 to F10; F11 and F12 are taken from constants of their
// own.
std::string F(int n) { return ExtendedKey(static_cast<char>(scan::kF1 + n - 1)); }
const std::string kUp = ExtendedKey(scan::kUp);
const std::string kDown = ExtendedKey(scan::kDown);
const std::string kLeft = ExtendedKey(scan::kLeft);
const std::string kRight = ExtendedKey(scan::kRight);
const std::string kHome = ExtendedKey(scan::kHome);
const std::string kEnd = ExtendedKey(scan::kEnd);
const std::string kIns = ExtendedKey(scan::kIns);
const std::string kDel = ExtendedKey(scan::kDel);
const std::string kPgUp = ExtendedKey(scan::kPgUp);
const std::string kPgDn = ExtendedKey(scan::kPgDn);
const std::string kEsc = "\x1b";

// Empties the decoder, so a second call returns just the keys that came after the first.
Keys Drain(KeyDecoder& decoder) {
  Keys keys;
  while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
  return keys;
}

// All at once, as a terminal writes a key's sequence in one go; then silence.
Keys DecodeAtOnce(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  // A trailing ESC could still begin a sequence, so it is held until this silence: without the
  // tick, Esc Esc would give one key instead of two.
  decoder.Tick(KeyDecoder::kEscDelay);
  return Drain(decoder);
}

// One byte at a time with short gaps between them, as over a slow link.
Keys DecodeTrickling(const std::string& bytes) {
  KeyDecoder decoder;
  for (char c : bytes) {
    decoder.Feed(static_cast<unsigned char>(c));
    // A third of the delay must not settle anything. The gaps do not add up, since each byte
    // restarts the clock: the five bytes of F5 span more than one whole delay and are still one
    // key.
    decoder.Tick(KeyDecoder::kEscDelay / 3);
  }
  decoder.Tick(KeyDecoder::kEscDelay);
  return Drain(decoder);
}

struct Case {
  const char* what;
  // A std::string rather than a char pointer, so that a case can hold a NUL byte.
  std::string bytes;
  Keys keys;
};

void ExpectDecodes(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeAtOnce(c.bytes), c.keys) << c.what << " (all at once)";
    EXPECT_EQ(DecodeTrickling(c.bytes), c.keys) << c.what << " (a byte at a time)";
  }
}

// Both codes for Backspace and both for Enter end as one key each. A lone NUL gives nothing,
// because NUL is the first half of an extended key; that case passes its length, as the literal
// would otherwise end at the NUL.
TEST(KeyDecoder, OrdinaryKeys) {
  ExpectDecodes({
      {"letters", "aY", {"a", "Y"}},
      {"space and digits", " 70", {" ", "7", "0"}},
      {"Backspace as DEL", "\x7f", {"\b"}},
      {"Backspace as BS", "\b", {"\b"}},
      {"Enter as CR", "\r", {"\r"}},
      {"Enter as LF", "\n", {"\r"}},
      {"Tab", "\t", {"\t"}},
      {"Ctrl-A", "\x01", {"\x01"}},
      {"Ctrl-Space gives no half key", std::string("\0x", 2), {"x"}},
  });
}

// Modifiers are dropped: 1;5A is plain Up. The numbers have holes (F5 is 15, F6 is 17, F10 is 21,
// F11 is 23), so a key cannot be computed from its number by one offset.
TEST(KeyDecoder, XtermKeys) {
  ExpectDecodes({
      {"F1..F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {F(1), F(2), F(3), F(4)}},
      {"F5..F10",
       "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {F(5), F(6), F(7), F(8), F(9), F(10)}},
      {"F11 F12", "\x1b[23~\x1b[24~", {ExtendedKey(scan::kF11), ExtendedKey(scan::kF12)}},
      {"cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
      {"application cursor keys", "\x1bOA\x1bOB\x1bOC\x1bOD", {kUp, kDown, kRight, kLeft}},
      {"Home End", "\x1b[H\x1b[F\x1bOH\x1bOF", {kHome, kEnd, kHome, kEnd}},
      {"editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {kIns, kDel, kPgUp, kPgDn}},
      {"Ctrl-Up", "\x1b[1;5A", {kUp}},
      {"Shift-F1", "\x1b[1;2P", {F(1)}},
      {"Ctrl-F5", "\x1b[15;5~", {F(5)}},
      {"Alt-Del", "\x1b[3;3~", {kDel}},
      {"old xterm Shift-F1", "\x1bO2P", {F(1)}},
  });
}

// rxvt marks modifiers by the last byte, with ^, $ or @ in place of ~, or a small letter for a
// cursor key. The $ must end the sequence here, although the standard counts it among the
// intermediate bytes.
TEST(KeyDecoder, Vt220AndRxvtKeys) {
  ExpectDecodes({
      {"F1..F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {F(1), F(2), F(3), F(4)}},
      {"Home End", "\x1b[1~\x1b[4~", {kHome, kEnd}},
      {"rxvt Home End", "\x1b[7~\x1b[8~", {kHome, kEnd}},
      {"rxvt Ctrl-F1", "\x1b[11^", {F(1)}},
      {"rxvt Shift-Ins", "\x1b[2$", {kIns}},
      {"rxvt Ctrl-Shift-Home", "\x1b[7@", {kHome}},
      {"rxvt Shift-Up", "\x1b[a", {kUp}},
      {"rxvt Ctrl-Left", "\x1bOd", {kLeft}},
  });
}

// The second [ would by itself be a valid final byte. It has to take one more letter with it, or
// F1 would leave a typed A behind.
TEST(KeyDecoder, LinuxConsoleKeys) {
  ExpectDecodes({
      {"F1..F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {F(1), F(2), F(3), F(4), F(5)}},
      {"F6 F10", "\x1b[17~\x1b[21~", {F(6), F(10)}},
      {"Home End", "\x1b[1~\x1b[4~", {kHome, kEnd}},
      {"cursor", "\x1b[D", {kLeft}},
  });
}

// The q or y after a sequence shows where swallowing stops. In the last case the q is itself the
// final byte, since the space before it does not end the sequence, so no key is left.
TEST(KeyDecoder, OtherSequencesAreSwallowedWhole) {
  ExpectDecodes({
      {"bracketed paste marks", "\x1b[200~y\x1b[201~", {"y"}},
      {"unknown number", "\x1b[99~q", {"q"}},
      {"Shift-Tab", "\x1b[Zq", {"q"}},
      {"device attributes answer", "\x1b[?1;2cq", {"q"}},
      {"mouse report", "\x1b[<0;12;5Mq", {"q"}},
      {"keypad Enter in application mode", "\x1bOMq", {"q"}},
      {"keypad centre", "\x1b[Eq", {"q"}},
      {"unknown Linux console key", "\x1b[[Zq", {"q"}},
      {"intermediate byte", "\x1b[1 q", {}},
  });
}

// ESC before a plain character is two keys, not an Alt combination, so Esc followed at once by y
// still answers a question.
TEST(KeyDecoder, EscapeNextToOtherKeys) {
  ExpectDecodes({
      {"Esc then a letter", "\x1bx", {kEsc, "x"}},
      {"Esc then y (the quit answer)", "\x1by", {kEsc, "y"}},
      {"Esc then Enter", "\x1b\r", {kEsc, "\r"}},
      {"Esc Esc", "\x1b\x1b", {kEsc, kEsc}},
      {"Esc then a sequence", "\x1b\x1b[A", {kEsc, kUp}},
      {"a control byte breaks a sequence off and still counts", "\x1b[1\r", {"\r"}},
      {"Esc inside a sequence starts a new one", "\x1b[1\x1bOP", {F(1)}},
      {"keys around a sequence", "ab\x1bOPc", {"a", "b", F(1), "c"}},
  });
}

// One question mark stands for a whole character, not for each byte. 0xe9 announces a three-byte
// character, but x cannot continue it, so the x must survive as a key of its own.
TEST(KeyDecoder, TypedCharactersBeyondAsciiReadAsOneQuestionMark) {
  ExpectDecodes({
      {"two-byte character", "\xc3\xa9", {"?"}},
      {"three-byte character", "\xe2\x82\xac", {"?"}},
      {"four-byte character", "\xf0\x9f\x9a\x9a", {"?"}},
      {"a Latin-1 byte then a key", "\xe9x", {"?", "x"}},
      {"a stray continuation byte", "\x80", {"?"}},
      {"a byte that starts nothing", "\xff", {"?"}},
      {"a character cut short", "\xe2\x82", {"?"}},
  });
}

TEST(KeyDecoder, LoneEscapeWaitsForSilence) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.SecondsUntilSettled().has_value());
  decoder.Feed("\x1b");
  EXPECT_FALSE(decoder.HasKey());
  ASSERT_TRUE(decoder.SecondsUntilSettled().has_value());
  EXPECT_DOUBLE_EQ(*decoder.SecondsUntilSettled(), KeyDecoder::kEscDelay);
  decoder.Tick(0.030);
  EXPECT_FALSE(decoder.HasKey());
  // The delay is 50 ms: 30 have passed and 20 remain, and the next 25 carry it past the end. With
  // nothing held there is no time to report.
  EXPECT_NEAR(*decoder.SecondsUntilSettled(), 0.020, 1e-9);
  decoder.Tick(0.025);
  EXPECT_EQ(Drain(decoder), Keys{kEsc});
  EXPECT_FALSE(decoder.SecondsUntilSettled().has_value());
}

TEST(KeyDecoder, ABytePutsTheEscapeClockBack) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  decoder.Tick(0.040);
  decoder.Feed("O");
  decoder.Tick(0.040);  // 80 ms since the ESC, but only 40 since the last byte
  EXPECT_FALSE(decoder.HasKey());
  // The last byte of a sequence gives its key straight from Feed, with no silence needed.
  decoder.Feed("P");
  EXPECT_EQ(Drain(decoder), Keys{F(1)});
}

// Two bytes may well be two typed keys and are given back as such; anything longer is taken for a
// broken sequence and dropped.
TEST(KeyDecoder, SilenceSettlesWhatIsHeld) {
  struct Timed {
    const char* what;
    std::string bytes;
    Keys keys;
  };
  const std::vector<Timed> cases = {
      {"ESC [ alone is Esc and [", "\x1b[", {kEsc, "["}},
      {"ESC O alone is Esc and O", "\x1bO", {kEsc, "O"}},
      {"a sequence cut short types nothing", "\x1b[15", {}},
      {"a Linux console key cut short types nothing", "\x1b[[", {}},
  };
  for (const Timed& c : cases) {
    KeyDecoder decoder;
    decoder.Feed(c.bytes);
    EXPECT_FALSE(decoder.HasKey()) << c.what;
    decoder.Tick(KeyDecoder::kEscDelay);
    EXPECT_EQ(Drain(decoder), c.keys) << c.what;
    // If the held state outlived the silence, this k would be taken as the end of the old sequence
    // and vanish.
    decoder.Feed("k");
    EXPECT_EQ(Drain(decoder), Keys{"k"}) << c.what << ": the next key after it";
  }
}

TEST(KeyDecoder, RunawaySequenceIsDroppedToItsEnd) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[");
  for (int i = 0; i < 500; ++i) {
    decoder.Feed(i % 2 ? ';' : '1');
    // Past the limit the decoder must stop storing but go on looking for the end, so the 500 bytes
    // never pile up.
    ASSERT_LE(decoder.PendingBytes(), KeyDecoder::kMaxPending);
  }
  // This A is the final byte of the dropped sequence, so it gives neither Up nor a letter; the z
  // after it is typed normally.
  decoder.Feed("A");
  EXPECT_FALSE(decoder.HasKey()) << "no digit of it became a key";
  decoder.Feed("z");
  EXPECT_EQ(Drain(decoder), Keys{"z"});
}

TEST(KeyDecoder, RunawaySequenceCutShortLetsTheNextKeyThrough) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[" + std::string(100, '9'));
  // Silence also ends the dropping. Without it the A below would be swallowed as the final byte.
  decoder.Tick(KeyDecoder::kEscDelay);
  decoder.Feed("A");
  EXPECT_EQ(Drain(decoder), Keys{"A"});
}

// A key is one byte other than NUL, or NUL followed by a known scan code; half a key, an unknown
// code, two characters and the empty string are refused.
TEST(KeyDecoder, ValidKeys) {
  EXPECT_TRUE(IsValidKey("a"));
  EXPECT_TRUE(IsValidKey(F(1)));
  EXPECT_TRUE(IsValidKey(ExtendedKey(scan::kF12)));
  EXPECT_FALSE(IsValidKey(std::string(1, '\0')));
  EXPECT_FALSE(IsValidKey(ExtendedKey(74)));
  EXPECT_FALSE(IsValidKey("ab"));
  EXPECT_FALSE(IsValidKey(""));
}

}  // namespace
}  // namespace rw
