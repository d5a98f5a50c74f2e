#pragma once
// The emulated PC console: 25 x 80 cells, one cursor, and the output channel with its column
// counter. The scenes speak to it in the phrases they are written in; it owns every rule of
// how text lands on the screen. Texts are UTF-8 (box drawing included); a text that is not
// valid UTF-8 is taken as PC characters. Character 31 moves the cursor down, 29 left.

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/screen_image.h"

namespace rw {

// Open the console channel: `channelColumn` 0, screen untouched. Closing is the same reset.
void OpenChannel();

// At row R, column C: place the cursor (1-based).
void Locate(int row, int col);
// Write text at the cursor and stay on the line.
void Print(std::string_view text);
// Write text, then end the line: cursor to column 1 of the next row, `channelColumn` 0.
void PrintLine(std::string_view text = {});
// Clear the screen: every cell blank, cursor to row 1, column 1.
void Cls();
// Pad to tab stop N, counted from the channel's line (ends the line first when past it).
void PadToTab(int n);
// Switch the text cursor on or off.
void ShowCursor(bool visible);

// Plain number form: sign or blank, digits, one blank.
std::string PlainNumberText(float value);
std::string PlainNumberText(int value);
void PlainNumber(float value);
void PlainNumber(int value);

// A picture template filled with the values in order ("$#,###.##", "##,### pounds.").
std::string UsingText(std::string_view picture, std::initializer_list<double> values);
void PrintUsing(std::string_view picture, std::initializer_list<double> values);
void PrintUsingLine(std::string_view picture, std::initializer_list<double> values);

// What the console holds, for the host and for tests.
const ScreenImage& Screen();
char32_t CellAt(int row, int col);
// The row as UTF-8, trailing blanks kept (80 characters).
std::string RowText(int row);
int CursorRow();
int CursorCol();
int ChannelColumn();
// All 25 rows, numbered: what a failing test prints.
std::string ScreenDump();

// How a text's bytes are read. PC box pairs such as CD BB happen to be valid UTF-8 too, so
// no smaller unit than the whole text can tell: a text that is valid UTF-8 throughout is
// UTF-8, any other is PC characters throughout.
enum class TextBytes { kUtf8, kPc };
TextBytes TextBytesOf(std::string_view text);

// Decode a game or file text into the characters the cells show, one character per cell:
// control bytes show as their PC glyphs (except 29 and 31 when `keepCursorMoves`).
std::u32string DecodeText(std::string_view text, TextBytes bytes, bool keepCursorMoves);
// The same, deciding on this text alone.
std::u32string DecodeText(std::string_view text, bool keepCursorMoves = true);

// Everything the console holds (cells, cursor, channel column), to be put back whole: the quit
// prompt opened from a typed entry leaves no trace when it is declined.
struct ConsoleState {
  ScreenImage screen;
  int channelColumn = 0;
};
ConsoleState SaveConsole();
void RestoreConsole(const ConsoleState& saved);

// Low-level steps: one character at the cursor; the number entry's echo of a typed key, its
// Backspace and its Enter. The echo is the player's, not the game's: it is kept as the keys
// typed and marks no row as written.
void PutChar(char32_t c);
void EchoTyped(char key);
void BackOverChar();
void EchoEnter();

}  // namespace rw
