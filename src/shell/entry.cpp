#include "shell/entry.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "shell/console.h"
#include "shell/keys.h"
#include "shell/machine.h"

namespace rw {
namespace {

constexpr char kEnter = 13;
constexpr char kBackspace = 8;
constexpr char kEscape = 27;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Length of the number at the start of `text` (0 when there are no digits), and its value.
size_t ScanNumber(std::string_view text, double& value) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) {
    value = 0;
    return 0;
  }
  size_t end = i;
  // An exponent counts only when digits follow it ("1E" is just 1).
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      end = j;
    }
  }
  std::string number(text.substr(0, end));
  for (char& c : number) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  value = std::strtod(number.c_str(), nullptr);
  return end;
}

// One typed line: echoed at the cursor, Backspace takes back the last character, Esc takes
// back the whole line, Enter ends it. Keys that are not characters are ignored.
// Esc on an empty line opens the quit prompt, so that the player can leave at a typed question
// as at a key question (and Esc twice always leaves). Declined, the prompt is taken off again:
// the screen, the cursor and the channel are as they were, and the line is still empty, so the
// game goes on as if no key had been pressed.
std::string ReadTypedLine() {
  std::string line;
  for (;;) {
    FlushScreen();
    std::string key;
    while (key.empty()) key = TheHost().ReadKey();
    if (key.size() != 1) continue;  // an extended key
    const char c = key[0];
    if (c == kEnter) {
      EchoEnter();
      return line;
    }
    if (c == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        BackOverChar();
      }
    } else if (c == kEscape && line.empty()) {
      const ConsoleState before = SaveConsole();
      QuitPrompt();
      RestoreConsole(before);
    } else if (c == kEscape) {
      while (!line.empty()) {
        line.pop_back();
        BackOverChar();
      }
    } else if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127 &&
               static_cast<int>(line.size()) < kMaxTypedLine) {
      line += c;
      EchoTyped(c);
    }
  }
}

// The common loop of every entry: "? ", a line, and "Redo from start" until it reads.
double EnterValue(int row, int col, double lowest, double highest, bool whole) {
  Locate(row, col);
  for (;;) {
    Print("? ");
    double value = 0;
    const std::string line = ReadTypedLine();
    const EntryVerdict verdict = ReadTypedNumber(line, lowest, highest, whole, value);
    if (verdict == EntryVerdict::kNumber) return value;
    PrintLine();  // leaves the row after the entry empty
    if (verdict == EntryVerdict::kOverflow) PrintLine("Overflow");
    PrintLine("Redo from start");
  }
}

}  // namespace

double LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  double value = 0;
  ScanNumber(text.substr(i), value);
  return value;
}

EntryVerdict ReadTypedNumber(const std::string& line, double lowest, double highest, bool whole,
                             double& value) {
  std::string_view text(line);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  value = 0;
  if (text.empty()) return EntryVerdict::kNumber;
  const size_t length = ScanNumber(text, value);
  if (length == 0 || length != text.size()) return EntryVerdict::kNotANumber;
  if (whole) value = std::nearbyint(value);
  if (!std::isfinite(value) || value < lowest || value > highest) return EntryVerdict::kOverflow;
  return EntryVerdict::kNumber;
}

void EnterNumber(int row, int col, int16_t& member) {
  // Whole members take the nearest whole number, halves to the even one (2.5 gives 2).
  member = static_cast<int16_t>(EnterValue(row, col, -32768.0, 32767.0, true));
}

void EnterNumber(int row, int col, float& member) {
  EnterNumber(row, col, member, -FLT_MAX, FLT_MAX);
}

void EnterNumber(int row, int col, float& member, double lowest, double highest) {
  member = static_cast<float>(EnterValue(row, col, lowest, highest, false));
}

void EnterText(int row, int col, std::string& member) {
  Locate(row, col);
  Print("? ");
  std::string line = ReadTypedLine();
  // As the PC took a typed text: the blanks around it do not count.
  while (!line.empty() && IsBlank(line.front())) line.erase(line.begin());
  while (!line.empty() && IsBlank(line.back())) line.pop_back();
  member = line;
}

}  // namespace rw
