// The number entry, keys and all: any keys typed into a 16-bit or a single member. A model of
// the line editing and an independent reading of each line say what must happen: a line that
// is one number in the member's range is taken, with that value; any other line is answered
// with a blank row, "Overflow" for a number too large, "Redo from start", and "? " again. The
// screen echoes the line as typed, no line grows past 255 characters, and no conversion may
// leave the member's range. Esc on an empty line opens the quit prompt: asked until y or n, y
// ends the game through the farewell, n puts the screen back as it was and the line goes on.

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "shell/console.h"
#include "shell/control.h"
#include "shell/entry.h"
#include "shell/machine.h"
#include "shell/trip_state.h"

namespace {

struct OutOfKeys {};

std::string RowOf(const rw::ScreenImage& screen, int row) {
  std::string text;
  for (char32_t c : screen.cells[row - 1]) text += c < 128 ? static_cast<char>(c) : '?';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class Verdict { kNumber, kNotANumber, kOverflow };

// The reading of a typed line, written apart from the game's: blanks around it, then a sign,
// digits with at most one point, and an exponent (E or D) only when digits follow it.
Verdict Read(const std::string& line, bool whole, double& value) {
  size_t begin = 0, end = line.size();
  while (begin < end && IsBlank(line[begin])) ++begin;
  while (end > begin && IsBlank(line[end - 1])) --end;
  value = 0;
  if (begin == end) return Verdict::kNumber;
  std::string number = line.substr(begin, end - begin);
  size_t i = 0;
  if (number[i] == '+' || number[i] == '-') ++i;
  size_t digits = 0;
  while (i < number.size() && IsDigit(number[i])) ++i, ++digits;
  if (i < number.size() && number[i] == '.') {
    ++i;
    while (i < number.size() && IsDigit(number[i])) ++i, ++digits;
  }
  if (digits == 0) return Verdict::kNotANumber;
  if (i < number.size()) {
    if (number[i] != 'E' && number[i] != 'e' && number[i] != 'D' && number[i] != 'd') {
      return Verdict::kNotANumber;
    }
    number[i] = 'E';
    size_t j = i + 1;
    if (j < number.size() && (number[j] == '+' || number[j] == '-')) ++j;
    if (j == number.size()) return Verdict::kNotANumber;
    while (j < number.size() && IsDigit(number[j])) ++j;
    if (j != number.size()) return Verdict::kNotANumber;
  }
  value = std::strtod(number.c_str(), nullptr);
  if (whole) value = std::nearbyint(value);
  const double highest = whole ? 32767.0 : FLT_MAX;
  if (!std::isfinite(value) || value < -highest - (whole ? 1 : 0) || value > highest) {
    return Verdict::kOverflow;
  }
  return Verdict::kNumber;
}

// Plays the keys, one byte each (a zero byte and the next one are an extended key), and keeps
// a model of the typed line beside the game's.
class FuzzHost : public rw::Host {
 public:
  FuzzHost(std::string_view keys, bool whole) : keys_(keys), whole_(whole) {}

  void Present(const rw::ScreenImage& screen) override { shown_ = screen; }

  std::string ReadKey() override {
    FUZZ_CHECK(!farewell);  // after y at the prompt the game ends and reads nothing more
    if (prompting_) {
      CheckPrompt();
    } else {
      if (declined_) CheckPutBack();
      if (refused_) CheckRedo();
      CheckEcho();
    }
    if (keys_.empty()) throw OutOfKeys{};
    const size_t length = keys_[0] == '\0' && keys_.size() > 1 ? 2 : 1;
    const std::string key(keys_.substr(0, length));
    keys_.remove_prefix(length);
    Model(key);
    return key;
  }

  double SecondsSinceMidnight() override { return 8 * 3600.0; }
  std::string TimeOfDayText() override { return "08:00:00"; }
  void Wait(double) override {}
  void RunCommand(const std::string&) override {}
  std::string CommandTail() override { return ""; }
  std::optional<rw::FileStart> ReadGameFile(const std::string&, std::size_t) override {
    return std::nullopt;
  }
  bool SaveGameFile(const std::string&, std::string_view) override { return false; }

  bool accepted = false;  // the model took a line: the entry must return now, with `value`
  double value = 0;
  bool farewell = false;  // y at the quit prompt: the entry must end the game

 private:
  void Model(const std::string& key) {
    FUZZ_CHECK(!accepted);  // the entry asked for more after a line it had to take
    declined_ = false;
    if (prompting_) {
      if (key == "y" || key == "Y") farewell = true;
      if (key == "n" || key == "N") prompting_ = false, declined_ = true;
      return;
    }
    if (key.size() != 1) return;
    const unsigned char c = static_cast<unsigned char>(key[0]);
    if (c == 13) {
      const Verdict verdict = Read(line_, whole_, value);
      accepted = verdict == Verdict::kNumber;
      refused_ = !accepted;
      overflow_ = verdict == Verdict::kOverflow;
      line_.clear();
    } else if (c == 8) {
      if (!line_.empty()) line_.pop_back();
    } else if (c == 27 && line_.empty()) {
      prompting_ = true;
      atEsc_ = shown_;
    } else if (c == 27) {
      line_.clear();
    } else if (c >= 32 && c < 127 && line_.size() < 255) {
      line_ += static_cast<char>(c);
    }
  }

  // Right before the cursor the screen shows "? " and the line as the model has it.
  void CheckEcho() const {
    const std::string shown = "? " + line_;
    const int cursor = (shown_.cursorRow - 1) * rw::kCols + (shown_.cursorCol - 1);
    FUZZ_CHECK(cursor >= static_cast<int>(shown.size()));
    for (size_t i = 0; i < shown.size(); ++i) {
      const int at = cursor - static_cast<int>(shown.size()) + static_cast<int>(i);
      FUZZ_CHECK(shown_.cells[at / rw::kCols][at % rw::kCols] == static_cast<char32_t>(shown[i]));
    }
  }

  // At the quit prompt: its text on row 22 from column 10, the cursor right after it.
  void CheckPrompt() const {
    static constexpr std::string_view kPrompt = " Press y to leave this game or n not to";
    FUZZ_CHECK(shown_.cursorRow == 22 && shown_.cursorCol == 10 + static_cast<int>(kPrompt.size()));
    for (size_t i = 0; i < kPrompt.size(); ++i) {
      FUZZ_CHECK(shown_.cells[21][9 + i] == static_cast<char32_t>(kPrompt[i]));
    }
  }

  // Declined: the screen and the cursor are as they were when Esc was pressed.
  void CheckPutBack() const {
    FUZZ_CHECK(shown_.cells == atEsc_.cells);
    FUZZ_CHECK(shown_.cursorRow == atEsc_.cursorRow && shown_.cursorCol == atEsc_.cursorCol);
  }

  // The first key of the line after a refused one: the screen shows the refusal above "? ".
  void CheckRedo() {
    refused_ = false;
    const int row = shown_.cursorRow;
    FUZZ_CHECK(shown_.cursorCol == 3);
    FUZZ_CHECK(RowOf(shown_, row) == "?");
    FUZZ_CHECK(row >= (overflow_ ? 4 : 3));
    FUZZ_CHECK(RowOf(shown_, row - 1) == "Redo from start");
    if (overflow_) FUZZ_CHECK(RowOf(shown_, row - 2) == "Overflow");
    FUZZ_CHECK(RowOf(shown_, row - (overflow_ ? 3 : 2)).empty());
  }

  std::string_view keys_;
  bool whole_;
  rw::ScreenImage shown_;
  std::string line_;
  bool refused_ = false;
  bool overflow_ = false;
  bool prompting_ = false;
  bool declined_ = false;
  rw::ScreenImage atEsc_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Three bytes place the entry and pick the member; the rest are the keys.
  if (size < 3) return 0;
  const bool whole = data[0] & 1;
  const int row = 1 + data[1] % 25;
  const int col = 1 + data[2] % 80;
  FuzzHost host(std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3), whole);
  rw::UseHost(host);
  rw::XorshiftRandom random;  // the farewell draws its parting cues
  rw::UseRandom(random);
  rw::state = rw::TripState{};
  rw::OpenChannel();
  rw::Cls();
  try {
    if (whole) {
      int16_t member = -1;
      rw::EnterNumber(row, col, member);
      FUZZ_CHECK(host.accepted);
      FUZZ_CHECK(member == static_cast<int16_t>(host.value));
    } else {
      float member = -1;
      rw::EnterNumber(row, col, member);
      FUZZ_CHECK(host.accepted);
      FUZZ_CHECK(std::isfinite(member));
      FUZZ_CHECK(member == static_cast<float>(host.value));
    }
  } catch (const OutOfKeys&) {
    FUZZ_CHECK(!host.accepted);
    FUZZ_CHECK(!host.farewell);
  } catch (const rw::ProgramEnd& end) {
    FUZZ_CHECK(host.farewell);
    FUZZ_CHECK(end.status == 0);
  }
  // The reader alone, on the raw bytes as one line: it agrees with the independent reading
  // and never gives a value outside the member's range.
  const std::string line(reinterpret_cast<const char*>(data), size);
  for (const bool wholeMember : {true, false}) {
    const double lowest = wholeMember ? -32768.0 : -FLT_MAX;
    const double highest = wholeMember ? 32767.0 : FLT_MAX;
    double value = 0;
    const rw::EntryVerdict verdict = rw::ReadTypedNumber(line, lowest, highest, wholeMember, value);
    double expected = 0;
    const Verdict model = Read(line, wholeMember, expected);
    FUZZ_CHECK(static_cast<int>(verdict) == static_cast<int>(model));
    if (verdict == rw::EntryVerdict::kNumber) {
      FUZZ_CHECK(value == expected);
      FUZZ_CHECK(value >= lowest && value <= highest);
      if (wholeMember) FUZZ_CHECK(value == std::nearbyint(value));
    }
  }
  return 0;
}
