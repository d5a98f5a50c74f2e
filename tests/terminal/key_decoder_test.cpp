/*
 * Feeds a KeyDecoder the bytes terminals send and compares the keys that come out, each a string:
 * a typed character as itself, a PC extended key as ExtendedKey builds it. The tables go through
 * ExpectDecodes, which decodes a row twice with fresh decoders, once as a single read and once a
 * byte a read, because the split into reads can change the meaning. The later tests drive one
 * decoder by hand to check what it holds back and when it lets go. Time passes only through Tick,
 * so no test waits on a real clock.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace rw {
namespace {

using Keys = std::vector<std::string>;

// Counts up from F1, so F(3) is kF1 + 2. Meant for 1 to 10; the tests name F11 and F12 through
// scan::kF11 and scan::kF12.
std::string F(int n) { return ExtendedKey(static_cast<char>(scan::kF1 + n - 1)); }
// Codes here go up to 165, past what a signed char holds; the cast keeps the byte's bits, which is
// what the comparison needs.
std::string Scan(int code) { return ExtendedKey(static_cast<char>(code)); }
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
const std::string kNoPcKey = ExtendedKey(scan::kNoPcKey);
const std::string kEsc = "\x1b";

// Takes the finished keys without passing time, so bytes the decoder still holds stay held. HasKey
// is asked before each TakeKey.
Keys Drain(KeyDecoder& decoder) {
  Keys keys;
  while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
  return keys;
}

// All at once, as a terminal writes a key's sequence in one go; then silence.
Keys DecodeAtOnce(const std::string& bytes, KeyDecoder decoder = KeyDecoder()) {
  decoder.Feed(bytes);
  // A whole delay of silence settles what is still held, such as a lone ESC or a sequence cut
  // short.
  decoder.Tick(KeyDecoder::kEscDelay);
  return Drain(decoder);
}

// One byte a read with short gaps between them, as over a slow link, or as keys typed apart.
Keys DecodeTrickling(const std::string& bytes, KeyDecoder decoder = KeyDecoder()) {
  for (char c : bytes) {
    decoder.Feed(static_cast<unsigned char>(c));
    // A third of the delay stays below the limit, and the next byte starts the clock again, so a
    // long sequence survives although its gaps add up to more than the delay.
    decoder.Tick(KeyDecoder::kEscDelay / 3);
  }
  decoder.Tick(KeyDecoder::kEscDelay);
  return Drain(decoder);
}

struct Case {
  const char* what;
  std::string bytes;
  Keys keys;
  // What the same bytes give one a read, where that differs: ESC and a key in two reads are
  // the Esc key and that key.
  std::optional<Keys> apart = std::nullopt;
};

// Builds a new decoder from own for each run, so nothing held from one row can leak into the next.
void ExpectDecodes(const std::vector<Case>& cases, const std::vector<TerminalKey>& own = {}) {
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeAtOnce(c.bytes, KeyDecoder(own)), c.keys) << c.what << " (all at once)";
    EXPECT_EQ(DecodeTrickling(c.bytes, KeyDecoder(own)), c.apart.value_or(c.keys))
        << c.what << " (a byte a read)";
  }
}

TEST(KeyDecoder, OrdinaryKeys) {
  // In the last row the length is given because a plain C string would end at the zero byte. That
  // byte alone gives no key, and the x after it must still arrive.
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

TEST(KeyDecoder, XtermKeys) {
  // The numbers before the tilde have gaps, so no single offset fits them: 15 is F5 but 17 is F6.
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
      {"Shift-Tab", "\x1b[Z", {Scan(15)}},
  });
}

// Shift, Ctrl and Alt as the PC gives them: Alt before Ctrl before Shift, and Shift with a
// cursor key is the cursor key.
TEST(KeyDecoder, ModifiedKeysGiveThePcsCodes) {
  // The number after the semicolon is 1 plus Shift 1, Alt 2, Ctrl 4 and Meta 8. So 6 is Ctrl with
  // Shift and gives Ctrl-Left, 115; 7 is Alt with Ctrl and gives Alt-Left, 155. F1 to F10 run on
  // from 84 with Shift, 94 with Ctrl and 104 with Alt.
  ExpectDecodes({
      {"Shift-F1 Ctrl-F1 Alt-F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {Scan(84), Scan(94), Scan(104)}},
      {"Shift-F10 Ctrl-F10 Alt-F10",
       "\x1b[21;2~\x1b[21;5~\x1b[21;3~",
       {Scan(93), Scan(103), Scan(113)}},
      {"Shift-F12 Ctrl-F11 Alt-F12",
       "\x1b[24;2~\x1b[23;5~\x1b[24;3~",
       {Scan(136), Scan(137), Scan(140)}},
      {"Shift-Up is Up", "\x1b[1;2A", {kUp}},
      {"Ctrl-Up Ctrl-Left Ctrl-PgDn",
       "\x1b[1;5A\x1b[1;5D\x1b[6;5~",
       {Scan(141), Scan(115), Scan(118)}},
      {"Alt-Right Alt-Home Alt-Del",
       "\x1b[1;3C\x1b[1;3H\x1b[3;3~",
       {Scan(157), Scan(151), Scan(163)}},
      {"Ctrl wins over Shift", "\x1b[1;6D", {Scan(115)}},
      {"Alt wins over Ctrl", "\x1b[1;7D", {Scan(155)}},
      {"Meta is Alt", "\x1b[1;9C", {Scan(157)}},
      {"old xterm and konsole Shift-F1", "\x1bO2P", {Scan(84)}},
      {"GNOME Ctrl-F2", "\x1bO1;5Q", {Scan(95)}},
  });
}

TEST(KeyDecoder, Vt220AndRxvtKeys) {
  // In rxvt's forms the last byte carries the modifier: $ is Shift, ^ is Ctrl and @ is both. 25
  // already stands for Shift-F3, so 25^ adds Ctrl, which wins: 94 + 2 = 96, Ctrl-F3.
  ExpectDecodes({
      {"F1..F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {F(1), F(2), F(3), F(4)}},
      {"Home End", "\x1b[1~\x1b[4~", {kHome, kEnd}},
      {"rxvt Home End", "\x1b[7~\x1b[8~", {kHome, kEnd}},
      {"rxvt Ctrl-F1", "\x1b[11^", {Scan(94)}},
      {"rxvt Shift-Ins", "\x1b[2$", {kIns}},
      {"rxvt Ctrl-Shift-Home", "\x1b[7@", {Scan(119)}},
      {"rxvt Shift-Up", "\x1b[a", {kUp}},
      {"rxvt Ctrl-Left", "\x1bOd", {Scan(115)}},
      {"rxvt Shift-F11", "\x1b[23$", {Scan(135)}},
      // The Linux console, rxvt and putty send Shift with F3 to F10 as a vt220's F13 to F20.
      {"Shift-F3 Shift-F4", "\x1b[25~\x1b[26~", {Scan(86), Scan(87)}},
      {"Shift-F5 .. Shift-F10",
       "\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
       {Scan(88), Scan(89), Scan(90), Scan(91), Scan(92), Scan(93)}},
      {"rxvt Ctrl-Shift-F3", "\x1b[25^", {Scan(96)}},
  });
}

// A keypad in application mode sends its keys as SS3 sequences: they are the keys on it.
TEST(KeyDecoder, KeypadInApplicationModeTypesItsKeys) {
  // The last byte is the key's character plus 0x40, so q (0x71) is 1 and M (0x4d) is Enter. X for
  // the equals sign does not follow this and needs a case of its own.
  ExpectDecodes({
      {"digits", "\x1bOp\x1bOq\x1bOu\x1bOy", {"0", "1", "5", "9"}},
      {"Enter ends a typed number", "7\x1bOM", {"7", "\r"}},
      {"signs", "\x1bOk\x1bOm\x1bOn\x1bOj\x1bOo\x1bOX", {"+", "-", ".", "*", "/", "="}},
  });
}

TEST(KeyDecoder, LinuxConsoleKeys) {
  // The second bracket would end an ordinary sequence; here one more byte belongs to the key, or
  // its letter would be typed.
  ExpectDecodes({
      {"F1..F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {F(1), F(2), F(3), F(4), F(5)}},
      {"F6 F10", "\x1b[17~\x1b[21~", {F(6), F(10)}},
      {"Home End", "\x1b[1~\x1b[4~", {kHome, kEnd}},
      {"cursor", "\x1b[D", {kLeft}},
  });
}

TEST(KeyDecoder, OtherSequencesAreSwallowedWhole) {
  // The letter after a sequence shows where it was taken to end: stopping early would type parts
  // of it, stopping late would eat the letter. In the last row the space belongs to the sequence
  // and q is its final byte, so nothing is left.
  ExpectDecodes({
      {"bracketed paste marks", "\x1b[200~y\x1b[201~", {"y"}},
      {"unknown number", "\x1b[99~q", {"q"}},
      {"device attributes answer", "\x1b[?1;2cq", {"q"}},
      {"mouse report", "\x1b[<0;12;5Mq", {"q"}},
      {"keypad centre", "\x1b[Eq", {"q"}},
      {"unknown SS3 key", "\x1bOzq", {"q"}},
      {"unknown Linux console key", "\x1b[[Zq", {"q"}},
      {"intermediate byte", "\x1b[1 q", {}},
  });
}

// Terminals send Alt with a key as ESC and the key in one write. On the PC that was one
// extended key, which no question takes: a stray Alt-Y must not quit. ESC and a key in two
// reads were typed apart: the Esc key, then the key.
TEST(KeyDecoder, EscapeAndAKeyInOneReadAreAltWithTheKey) {
  // The fourth field is the byte-a-read result. A plain key after ESC then stands alone, but a
  // sequence still joins up across reads, so Alt-Right becomes Esc and Right. Alt-Ctrl-F5 is 104 +
  // 4 = 108 in one read, and Esc with Ctrl-F5, 94 + 4 = 98, apart. Literals are split after \x1b
  // where the next character is a hex digit, which would otherwise join the escape.
  ExpectDecodes({
      {"Alt-Y", "\x1by", {Scan(21)}, Keys{kEsc, "y"}},
      {"Alt-Shift-Y", "\x1bY", {Scan(21)}, Keys{kEsc, "Y"}},
      {"Alt-N Alt-Q Alt-M",
       "\x1bn\x1bq\x1bm",
       {Scan(49), Scan(16), Scan(50)},
       Keys{kEsc, "n", kEsc, "q", kEsc, "m"}},
      {"Alt-1 Alt-! Alt-0 Alt-=",
       "\x1b"
       "1\x1b!\x1b"
       "0\x1b=",
       {Scan(120), Scan(120), Scan(129), Scan(131)},
       Keys{kEsc, "1", kEsc, "!", kEsc, "0", kEsc, "="}},
      {"Alt-; Alt-, Alt-/",
       "\x1b;\x1b,\x1b/",
       {Scan(39), Scan(51), Scan(53)},
       Keys{kEsc, ";", kEsc, ",", kEsc, "/"}},
      {"Alt-Enter Alt-Backspace Alt-Tab",
       "\x1b\r\x1b\x7f\x1b\t",
       {Scan(28), Scan(14), Scan(165)},
       Keys{kEsc, "\r", kEsc, "\b", kEsc, "\t"}},
      {"Alt-Esc", "\x1b\x1b", {Scan(1)}, Keys{kEsc, kEsc}},
      {"Alt-[ then silence", "\x1b[", {Scan(26)}, Keys{kEsc, "["}},
      {"Alt-O then silence", "\x1bO", {Scan(24)}, Keys{kEsc, "O"}},
      {"Alt with keys the PC gives no Alt code",
       "\x1b \x1b\x01",
       {kNoPcKey, kNoPcKey},
       Keys{kEsc, " ", kEsc, "\x01"}},
      {"Alt with a character beyond ASCII", "\x1b\xc3\xa9x", {kNoPcKey, "x"}, Keys{kEsc, "?", "x"}},
      {"Alt-Right", "\x1b\x1b[C", {Scan(157)}, Keys{kEsc, kRight}},
      {"Alt-F1 in three forms",
       "\x1b\x1bOP\x1b\x1b[[A\x1b\x1b[11~",
       {Scan(104), Scan(104), Scan(104)},
       Keys{kEsc, F(1), kEsc, F(1), kEsc, F(1)}},
      {"Alt-Ctrl-F5", "\x1b\x1b[15;5~", {Scan(108)}, Keys{kEsc, Scan(98)}},
      {"Alt-Esc then a key", "\x1b\x1by", {Scan(1), "y"}, Keys{kEsc, kEsc, "y"}},
      {"keys around Alt", "a\x1byb", {"a", Scan(21), "b"}, Keys{"a", kEsc, "y", "b"}},
  });
}

TEST(KeyDecoder, EscapeNextToOtherKeys) {
  ExpectDecodes({
      {"a control byte breaks a sequence off and still counts", "\x1b[1\r", {"\r"}},
      {"Esc inside a sequence starts a new one", "\x1b[1\x1bOP", {F(1)}},
      {"keys around a sequence", "ab\x1bOPc", {"a", "b", F(1), "c"}},
  });
}

// Esc, then y typed as a second keystroke: the quit prompt's answer, however soon it comes.
TEST(KeyDecoder, EscapeThenAKeyInALaterReadAreTwoKeys) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  // 5 ms is well inside the delay, so it is the separate read that parts the two keys here. In the
  // second round the silence has already settled Esc before y arrives.
  decoder.Tick(0.005);
  decoder.Feed("y");
  EXPECT_EQ(Drain(decoder), (Keys{kEsc, "y"}));
  decoder.Feed("\x1b");
  decoder.Tick(KeyDecoder::kEscDelay);
  decoder.Feed("y");
  EXPECT_EQ(Drain(decoder), (Keys{kEsc, "y"}));
}

// Strings of the terminal's own, as its terminfo entry gives them, win over the built-in forms
// where both read the same bytes; the built-in forms read the rest.
TEST(KeyDecoder, TheTerminalsOwnStringsWinOverTheBuiltInForms) {
  const std::vector<TerminalKey> own = {
      {"\x1b[M", NamedKey::kF1},
      {"\x1b[P", NamedKey::kF4},
      {"\x1bOt", NamedKey::kF5},
      {"\x1b"
       "A",
       NamedKey::kUp},
      {"\x1b[[", NamedKey::kF6},
      {"\x1b[[Q", NamedKey::kF7},
      {"\x1b\t", NamedKey::kBackTab},
      {"\x1b[Y", NamedKey::kF1, mod::kShift},
      {"\x1b[P", NamedKey::kF9},  // named twice: the first name wins
      {"\x1b[", NamedKey::kF10},  // an introducer alone would swallow every sequence
      {"\x7f", NamedKey::kDel},   // a single byte stays what it always is
  };
  // "\x1b[[" also begins "\x1b[[Q", so F6 has to wait until silence or another byte rules the
  // longer string out. Unlike Alt with a key, an own string such as "\x1b\t" means the same in one
  // read or two, so its row has no separate result.
  ExpectDecodes(
      {
          {"own F1 and F4", "\x1b[M\x1b[P", {F(1), F(4)}},
          {"own F5 where the keypad would type 4", "\x1bOt", {F(5)}},
          {"own Up where Alt-A would be read",
           "\x1b"
           "A",
           {kUp}},
          {"own Shift-F1", "\x1b[Y", {Scan(84)}},
          {"own Shift-Tab where Alt-Tab would be read", "\x1b\t", {Scan(15)}},
          {"the longer of two own strings", "\x1b[[Q", {F(7)}},
          {"the shorter one, then silence", "\x1b[[", {F(6)}},
          {"the shorter one, then a key", "\x1b[[x", {F(6), "x"}},
          {"own strings win over the Linux console's", "\x1b[[A", {F(6), "A"}},
          {"built-in forms read the rest",
           "\x1bOP\x1b[1;5A\x1b[15~\x1b[D",
           {F(1), Scan(141), F(5), kLeft}},
          {"Alt with an own string", "\x1b\x1b[P", {Scan(107)}, Keys{kEsc, F(4)}},
          {"Alt with an own string that starts like Alt",
           "\x1b\x1b"
           "A",
           {Scan(152)},
           Keys{kEsc, kUp}},
          {"Alt with a key", "\x1by", {Scan(21)}, Keys{kEsc, "y"}},
          {"Alt-Right", "\x1b\x1b[C", {Scan(157)}, Keys{kEsc, kRight}},
          {"a lone Esc", "\x1b", {kEsc}},
          {"Backspace stays Backspace", "\x7f", {"\b"}},
          {"an introducer is no key", "\x1b[Bq", {kDown, "q"}},
      },
      own);
}

TEST(KeyDecoder, TypedCharactersBeyondAsciiReadAsOneQuestionMark) {
  // 0xe9 could start a three-byte character, but x cannot continue one, so the broken character
  // gives its question mark and x is kept. The one cut short is settled by the silence at the end.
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
  // No value means nothing is held, so there is no moment to wait for.
  EXPECT_FALSE(decoder.SecondsUntilSettled().has_value());
  decoder.Feed("\x1b");
  EXPECT_FALSE(decoder.HasKey());
  ASSERT_TRUE(decoder.SecondsUntilSettled().has_value());
  EXPECT_DOUBLE_EQ(*decoder.SecondsUntilSettled(), KeyDecoder::kEscDelay);
  decoder.Tick(0.030);
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_NEAR(*decoder.SecondsUntilSettled(), 0.020, 1e-9);
  // 30 ms and 25 ms together pass the 50 ms delay, though neither does alone.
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
  decoder.Feed("P");
  // No Tick is needed: P completes the sequence, so the key is ready at once.
  EXPECT_EQ(Drain(decoder), Keys{F(1)});
}

TEST(KeyDecoder, SilenceSettlesWhatIsHeld) {
  struct Timed {
    const char* what;
    std::string bytes;
    Keys keys;
  };
  const std::vector<Timed> cases = {
      {"ESC [ in one read, alone, is Alt-[", "\x1b[", {Scan(26)}},
      {"ESC O in one read, alone, is Alt-O", "\x1bO", {Scan(24)}},
      {"a sequence cut short types nothing", "\x1b[15", {}},
      {"a Linux console key cut short types nothing", "\x1b[[", {}},
  };
  for (const Timed& c : cases) {
    KeyDecoder decoder;
    decoder.Feed(c.bytes);
    EXPECT_FALSE(decoder.HasKey()) << c.what;
    decoder.Tick(KeyDecoder::kEscDelay);
    EXPECT_EQ(Drain(decoder), c.keys) << c.what;
    // A plain key shows that the decoder has really let go: were "\x1b[15" still open, k would be
    // swallowed as its final byte.
    decoder.Feed("k");
    EXPECT_EQ(Drain(decoder), Keys{"k"}) << c.what << ": the next key after it";
  }
}

TEST(KeyDecoder, RunawaySequenceIsDroppedToItsEnd) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[");
  for (int i = 0; i < 500; ++i) {
    decoder.Feed(i % 2 ? ';' : '1');
    // Checked after each byte, so the buffer may not pass its limit even for a moment.
    ASSERT_LE(decoder.PendingBytes(), KeyDecoder::kMaxPending);
  }
  // A is the final byte that ends the overlong sequence. It must be dropped with the rest, neither
  // typed nor read as the Up key; z after it is an ordinary key again.
  decoder.Feed("A");
  EXPECT_FALSE(decoder.HasKey()) << "no digit of it became a key";
  decoder.Feed("z");
  EXPECT_EQ(Drain(decoder), Keys{"z"});
}

TEST(KeyDecoder, RunawaySequenceCutShortLetsTheNextKeyThrough) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[" + std::string(100, '9'));
  // Silence ends the dropping too; without it, A would be taken for the end of the sequence and
  // lost.
  decoder.Tick(KeyDecoder::kEscDelay);
  decoder.Feed("A");
  EXPECT_EQ(Drain(decoder), Keys{"A"});
}

TEST(KeyDecoder, ValidKeys) {
  EXPECT_TRUE(IsValidKey("a"));
  EXPECT_TRUE(IsValidKey(F(1)));
  EXPECT_TRUE(IsValidKey(ExtendedKey(scan::kF12)));
  // Built with a count because the literal "\0" would convert to an empty string, which is the
  // last case below.
  EXPECT_FALSE(IsValidKey(std::string(1, '\0')));
  EXPECT_TRUE(IsValidKey(Scan(21)));
  EXPECT_TRUE(IsValidKey(Scan(163)));
  EXPECT_TRUE(IsValidKey(kNoPcKey));
  // An extended key needs a code the decoder's keys use: 21 (Alt-Y) and 163 (Alt-Del) pass, while
  // 74 and 0 do not.
  EXPECT_FALSE(IsValidKey(ExtendedKey(74)));
  EXPECT_FALSE(IsValidKey(ExtendedKey(0)));
  EXPECT_FALSE(IsValidKey("ab"));
  EXPECT_FALSE(IsValidKey(""));
}

}  // namespace
}  // namespace rw
