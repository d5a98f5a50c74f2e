// The title screen: the game's name in large outlined capitals inside a double frame, with the
// credit block hanging below an opening in the frame. Every stroke is drawn as two parallel
// double lines, so each outline closes on itself and the letters read as hollow tubes.
#include <string>
#include <string_view>

#include "shell/console.h"
#include "start/startup.h"

namespace rw {
namespace {

constexpr int kTopRow = 5;  // the letters fill rows 5-14
constexpr int kLetterColumns[] = {3, 14, 25, 36, 47, 58, 69};

// One piece of a letter at a row counted from the letter's top and a column counted from its
// cell's left edge; it never ends the line, so the channel's column keeps counting.
void Piece(int row, int col, std::string_view text) {
  Locate(kTopRow + row, col);
  Print(text);
}

// A vertical stroke of `rows` rows as one run: the pair, then down one and back two, once per
// row. The cursor is left directly under the stroke for the piece that closes it.
void Stem(int row, int col, int rows) {
  std::string run;
  for (int i = 0; i < rows; ++i) run += "║║\x1f\x1d\x1d";
  Piece(row, col, run);
}

// A bowl on a stem, with a leg stepping down to the right from under the bowl.
void DrawR(int left) {
  Piece(0, left, "╔══════╗");
  Piece(1, left, "║╔════╗╚╗");
  Piece(2, left, "║║    ╚╗╚╗");
  Piece(3, left, "║║    ╔╝╔╝");
  Piece(4, left, "║╚════╝╔╝");
  Piece(5, left, "║╔══╗ ╔╝");
  Stem(6, left, 3);
  Print("╚╝");
  Piece(6, left + 4, "╚╗╚╗");
  Piece(7, left + 5, "╚╗╚╗");
  Piece(8, left + 6, "╚╗╚╗");
  Piece(9, left + 7, "╚═╝");
}

// A stem between two serifs.
void DrawI(int left) {
  Piece(0, left, " ╔══════╗");
  Piece(1, left, " ╚══╗╔══╝");
  Stem(2, left + 4, 6);
  Piece(8, left, " ╔══╝╚══╗");
  Piece(9, left, " ╚══════╝");
}

// A round C with a bar turned in from the right and the spur running down to the bottom curve.
void DrawG(int left) {
  Piece(0, left, " ╔══════╗");
  Piece(1, left, "╔╝╔════╗╚╗");
  Piece(2, left, "║╔╝    ╚═╝");
  Stem(3, left, 4);
  Print("║╚╗    ╔╝║");
  Piece(4, left + 4, "╔════╗");
  Piece(5, left + 4, "╚═══╗║");
  Piece(6, left + 8, "║║");
  Piece(8, left, "╚╗╚════╝╔╝");
  Piece(9, left, " ╚══════╝");
}

// Two upright sides with a peak rising between them; the peak's slopes run down into the feet.
void DrawW(int left) {
  Piece(0, left, "╔╗      ╔╗");
  Stem(1, left + 8, 5);
  Piece(3, left + 4, "╔╗");
  Piece(4, left + 3, "╔╝╚╗");
  Piece(5, left + 2, "╔╝╔╗╚╗");
  Stem(1, left, 5);
  Print("║╚╝╔╝╚╗╚╝║");
  Piece(7, left, "║ ╔╝  ╚╗ ║");
  Piece(8, left, "║╔╝    ╚╗║");
  Piece(9, left, "╚╝      ╚╝");
}

// A peaked roof on two legs, with the crossbar where the roof meets them.
void DrawA(int left) {
  Piece(0, left, "   ╔══╗");
  Piece(1, left, "  ╔╝╔╗╚╗");
  Piece(2, left, " ╔╝╔╝╚╗╚╗");
  Piece(3, left, "╔╝╔╝  ╚╗╚╗");
  Piece(4, left, "║╔╝    ╚╗║");
  Piece(5, left, "║╚══════╝║");
  Piece(6, left, "║╔══════╗║");
  Stem(7, left, 2);
  Print("╚╝");
  Stem(7, left + 8, 2);
  Print("╚╝");
}

// Two stems and the diagonal stepping from the top of the left one to the foot of the right.
void DrawN(int left) {
  Piece(0, left, "╔═╗     ╔╗");
  Piece(1, left, "║ ╚╗");
  Piece(2, left, "║╔╗╚╗");
  Stem(3, left, 6);
  Print("╚╝");
  Stem(1, left + 8, 5);
  Piece(3, left + 2, "╚╗╚╗");
  Piece(4, left + 3, "╚╗╚╗");
  Piece(5, left + 4, "╚╗╚╗");
  Piece(6, left + 5, "╚╗╚╝║");
  Piece(7, left + 6, "╚╗ ║");
  Piece(8, left + 7, "╚╗║");
  Piece(9, left + 8, "╚╝");
}

void DrawLetters() {
  DrawR(kLetterColumns[0]);
  DrawI(kLetterColumns[1]);
  DrawG(kLetterColumns[2]);
  DrawW(kLetterColumns[3]);
  DrawA(kLetterColumns[4]);
  DrawI(kLetterColumns[5]);
  DrawN(kLetterColumns[6]);
}

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The frame's bottom edge leaves a gap at columns 40-41 that the credit block hangs from.
void DrawFrame() {
  Locate(4, 1);
  Print("╔" + Repeat("═", 78) + "╗");
  for (int row = 5; row <= 14; ++row) {
    Locate(row, 1);
    Print("║");
    Locate(row, 80);
    Print("║");
  }
  Locate(15, 1);
  Print("╚" + Repeat("═", 37) + "╗  ╔" + Repeat("═", 37) + "╝");
}

void DrawCredits() {
  Locate(16, 31);
  Print("╔═══════╝by╚═══════╗");
  Locate(17, 31);
  Print("║ the Rigwain crew ║");
  Locate(18, 29);
  Print("╔═╝  written in C++  ╚═╗");
  Locate(19, 29);
  Print("║ for any text console ║");
  Locate(20, 29);
  Print("╚" + Repeat("═", 22) + "╝");
}

}  // namespace

void DrawTitle() {
  Locate(2, 37);
  PrintLine(" Rigwain");
  DrawLetters();
  DrawFrame();
  DrawCredits();
}

}  // namespace rw
