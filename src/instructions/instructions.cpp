/*
 * Shows a fixed run of help pages one screen at a time, then the player's own text file, and
 * starts over until the reader declines. A page goes from its constant table into the shared row
 * buffer state.pageLine and from there to the screen, so rows that a page leaves alone can carry
 * over from the page before. The text file bypasses that buffer: its bytes are read up to a limit,
 * split into lines, decoded and put on the screen character by character. Both kinds of screen end
 * with the same prompt, whose answer stays in state.keyCode and must be tested before another key
 * is read.
 */
#include "instructions/instructions.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/console.h"
#include "shell/keys.h"
#include "shell/machine.h"
#include "shell/trip_state.h"

namespace rw {
namespace {

// The row serves twice, as the index into state.pageLine and as the screen row, so it has to lie
// between 1 and kPageRows to be seen. The text is a string literal and outlives every use.
struct PageRow {
  int row;
  const char* text;
};
using Page = std::vector<PageRow>;

// Rows 1 to 4 are never cleared between pages, which is what carries the heading over to pages 8
// and 9. The price is that a page with its own heading must set rows 1, 3 and 4 itself, as the
// first seven do.
constexpr int kFirstClearedRow = 5;
// Row 20 is printed but not cleared, so a text placed there would stay on the pages that follow.
// The tables end at row 17 at the latest.
constexpr int kLastClearedRow = 19;
constexpr int kPageRows = 20;
constexpr int16_t kRepeatKey = 59;  // F1, and the plain ";" key gives the same code

// Pages 8 and 9 fill rows from 5 on only: they go on under the heading of page 7.
const Page kPages[] = {
    {
        {1, "Instructions :"},
        {3, "Rigwain is a program which simulates the problems facing a"},
        {4, "long-haul truck driver. Ideally, you can make a good living"},
        {5, "hauling freight coast-to-coast without exceeding the legal load"},
        {6, "limit. If all goes well, you can obey speed limits and stop"},
        {7, "each night for eight hours sleep and still make the time schedule."},
        {8, "On a good trip you will be able to earn well over $1,000.00."},
        {9, "However, even the best driver's run into occasional streaks of bad"},
        {10, "luck and may barely break even."},
        {11, " "},
        {12, "Bad weather, road conditions or a flat tire can place you"},
        {13, "behind schedule and eat up your profits. You may try to increase"},
        {14, "your profits by skimping on sleep, driving fast, or carrying an"},
        {15, "overweight load. However, pushing too hard raises the risk of a"},
        {16, "traffic accident, and you will be fined if you are caught breaking"},
        {17, "the law."},
    },
    {
        {1, "Your Truck:"},
        {3, "You are driving an 18-wheel tractor-trailer combination that"},
        {4, "can hold 50,000 pounds of cargo (10,000 pounds more than the legal"},
        {5, "limit). You are buying your truck through a bank loan that"},
        {6, "requires a payment of $1,995.00 per month, or $85.00 for each"},
        {7, "working day. This amount includes reserves for taxes and insurance."},
        {8, " "},
        {9, "Your truck has a 200-gallon fuel tank and gets 4.5 miles per"},
        {10, "gallon of diesel fuel. Your mileage decreases when you drive"},
        {11, "faster or slower than 55 miles per hour. Your fuel gauge is"},
        {12, "accurate to within five gallons and your speedometer is accurate"},
        {13, "to within three miles per hour."},
    },
    {
        {1, "Accidents:"},
        {3, "It is extremely unlikely that you will be involved in a"},
        {4, "traffic accident in good weather. The danger increases"},
        {5, "dramatically if you drive at a excessive rate of speed, fail to"},
        {6, "slow down in fog or blizzard, or continue driving after you"},
        {7, "have become fatigued. An exhausted driver speeding through a snow"},
        {8, "storm is asking for trouble."},
        {9, " "},
        {10, "There is always the danger of losing time due to a flat tire."},
        {11, "This danger can be reduced by purchasing retreads or more"},
        {12, "expensive tires before you start your trip, and by promptly"},
        {13, "replacing your spare tire after a flat."},
    },
    {
        {1, "Speeding:"},
        {3, "The speed limit is 55 miles per hour unless otherwise posted."},
        {4, "Generally, Smokey will allow some leeway before pulling you over,"},
        {5, "but the faster you go the more likely you are to attract his"},
        {6, "attention. There are also a couple of places along the way where"},
        {7, "a radar may be in operation with strict enforcement."},
        {8, " "},
        {9, "Whenever you get a traffic ticket, you lose time as you wait"},
        {10, "to pay your fine at the Justice of the Peace. If you receive more"},
        {11, "than three tickets, you lose your Interstate Commerce Commission"},
        {12, "driver's license."},
    },
    {
        {1, "Truck Stops:"},
        {3, "Every three or four hours you will approach a truck stop."},
        {4, "Each stop will take at least one hour while you get coffee, fuel"},
        {5, "and a spare tire if necessary. The price of diesel fuel and"},
        {6, "tires will vary unpredictably, but diesel fuel will average about"},
        {7, "$1.00 per gallon."},
        {8, " "},
        {9, "Truck stops are also the only places where you can sleep."},
        {10, "You may choose when to sleep, but, if you attempt to sleep during"},
        {11, "the day, you will be disturbed by traffic noise."},
    },
    {
        {1, "Cargo:"},
        {3, "You can select from three types of cargo to haul for each"},
        {4, "trip:"},
        {5, "1. U.S. MAIL -This contract will pay $.0475 per pound, or"},
        {6, "$1,900.00 for a 40,000 pound load on delivery."},
        {7, " "},
        {8, "2. Freight Forwarding -This contract pays $.05 per pound, or"},
        {9, "$2,000 for a load. However, there is a 10% penalty that is"},
        {10, "subtracted if you are more than 12 hours late on delivery."},
        {11, " "},
        {12, "3. Oranges -This contract will pay $.065 per pound of good oranges"},
        {13, "delivered to New York, or $2,600 for a standard load. You are"},
        {14, "required to run the air-conditioning unit in your trailer in order"},
        {15, "to keep the oranges from rotting or freezing. You will burn seven"},
        {16, "gallons of fuel per hour while you sleep."},
    },
    {
        {1, "Routes:"},
        {3, "You can choose one of three routes:"},
        {4, " "},
        {5, "Northern route:"},
        {6, "This route is the shortest, but also the riskiest. You will"},
        {7, "leave from Los Angeles on Interstate 15 and drive through Las Vegas"},
        {8, "and Denver. You then take I-80 through Nebraska, northern Ohio and"},
        {9, "Pennsylvania. The total mileage is 2,710. You will pay a total of"},
        {10, "$195.00 in tolls and have one chance in eight of avoiding weigh"},
        {11, "stations. The danger of bad weather is high, and the speed limit is"},
        {12, "vigorously enforced."},
    },
    {
        {5, "Middle route:"},
        {6, "The middle route follows old Route 66 from Los Angeles through"},
        {7, "northern Arizona and Oklahoma into ST.Louis. Then you cut over to the"},
        {8, "Pennsylvania Turnpike and follow through to New York. The total distance"},
        {9, "is 2,850 miles. The toll road portion will cost you $240 in fees."},
        {10, "This route has fewer smokies watching your speed and the weather conditions"},
        {11, "are much more favorable than the Northern route. However, watch the"},
        {12, "weight in your trailer since there are several truck scales in operation."},
    },
    {
        {5, "Southern route:"},
        {6, "This route takes you from Los Angeles on I-10 through Arizona,"},
        {7, "New Mexico and Texas. You then follow I-20 to Atlanta before heading"},
        {8, "north to Washington D.C.. The last leg of your journey follows I-95"},
        {9, "up the Atlantic coast. The mileage is 3,120-much longer than the other"},
        {10, "routes. However, it is the safest because you avoid much of the bad"},
        {11, "weather. Tolls amount to only $95 and you will run into fewer police"},
        {12, "and fewer truck scales. If you cannot resist the temptation to take"},
        {13, "on an overweight cargo or if you have a lead foot, this is the"},
        {14, "best route for you to take."},
    },
};

// Clearing has to come before copying. Page 6 fills rows 13 to 16 and page 7 stops at row 12, so
// without the clearing the end of the cargo text would stand under the northern route.
void FillPage(const Page& page) {
  for (int row = kFirstClearedRow; row <= kLastClearedRow; ++row) state.pageLine[row].clear();
  for (const PageRow& line : page) state.pageLine[line.row] = line.text;
}

// Writes the empty rows too and places each one by itself, so the result doesn't depend on where
// the last line left the cursor. The added blank makes the text begin in column 2.
void WritePage() {
  for (int row = 1; row <= kPageRows; ++row) {
    Locate(row, 1);
    PrintLine(" " + state.pageLine[row]);
  }
}

// Returns nothing: the caller reads the answer from state.keyCode. No key is refused here, so
// whatever isn't the repeat key moves on, not just the space bar.
void AskToGoOn() {
  Locate(25, 9);
  Print(" Press space bar to continue or f1 key to repeat");
  GetKey();
}

// The buffer is filled and the screen cleared once, outside the loop. A repeat writes the same
// rows over themselves, so nothing old can show through.
void ShowPage(const Page& page) {
  FillPage(page);
  Cls();
  do {
    WritePage();
    AskToGoOn();
  } while (state.keyCode == kRepeatKey);
}

// The file's text as the cells show it. The notes are a few screens at most; a file longer
// than this is shown up to its last whole line within it.
constexpr std::size_t kTextFileLimit = 64 * 1024;

// No value and an empty list mean different things to ShowTextFile: without a file it returns at
// once, while an empty file still gives a blank screen with the prompt.
std::optional<std::vector<std::u32string>> ReadTextFile() {
  std::optional<FileStart> file = TheHost().ReadGameFile("rigwain.txt", kTextFileLimit);
  if (!file) return std::nullopt;
  // Only a view into file->bytes, so file has to live until the lines are built. The lines
  // returned are strings of their own and don't depend on it.
  std::string_view bytes = file->bytes;
  if (file->cut) {
    // Cut after a whole line, so no line and no UTF-8 sequence is shown halved.
    const std::size_t lastEnd = bytes.rfind('\n');
    // Keeps the line end itself: "ab\ncd" has its last one at 2, so the first 3 bytes remain. A
    // part without a single line end is kept as it was cut. Trimming also matters for decoding,
    // since half a UTF-8 sequence at the end would make the text invalid as UTF-8 and turn all of
    // it into PC characters.
    if (lastEnd != std::string_view::npos) bytes = bytes.substr(0, lastEnd + 1);
  }
  return TextFileLines(bytes);
}

// A line of the file lands in the cells as its characters and nothing else: its control bytes
// show as their PC glyphs instead of moving the cursor. The line is ended right after, so the
// channel's column needs no counting here.
void WriteFileLine(const std::u32string& line) {
  for (char32_t c : line) PutChar(c);
  PrintLine();
}

// The notes after the built-in pages; without a file there is nothing to show.
void ShowTextFile() {
  // The file is read anew on each repeat, so a change made to it in the meantime shows. That is
  // also why the screen is cleared inside the loop here, unlike in ShowPage: the new text may be
  // shorter than the old.
  do {
    Cls();
    PrintLine();  // the file starts on row 2
    const std::optional<std::vector<std::u32string>> lines = ReadTextFile();
    // Leaves without a prompt, on a screen already cleared, and the question whether to read again
    // follows directly.
    if (!lines) return;
    for (const std::u32string& line : *lines) WriteFileLine(line);
    AskToGoOn();
  } while (state.keyCode == kRepeatKey);
}

// The question lands on the row of the go-on prompt. It fills columns 10 to 67 and so covers that
// prompt's 9 to 56, of which column 9 is blank anyway.
bool WantsToReadAgain() {
  return AskKey("yn", [] {
           Locate(25, 10);
           Print(" Would you like to read the instructions again ( Y or N )?");
         }) == 'y';
}

}  // namespace

// Traced on "a\r\n\nb": the first LF is at 2 and gives "a" without its CR, the next at 3 gives an
// empty line, and the search from 4 finds none, so "b" runs to the end. That makes three lines,
// the blank one included.
std::vector<std::u32string> TextFileLines(std::string_view bytes) {
  // Decided once, before splitting, and passed to every line; a line judged by itself could be
  // read differently from its neighbours.
  const TextBytes kind = TextBytesOf(bytes);
  std::vector<std::u32string> lines;
  std::size_t start = 0;
  // When the text ends in LF, start equals the size after the last line and the loop stops, so
  // "a\n" is one line and not two.
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    // Taking the size as the end also finishes the loop, because start then becomes size + 1.
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    // A CR belongs to the line end only when an LF follows. One at the very end of an unended last
    // line stays as text, and of two CRs before an LF just the second is dropped.
    if (end < bytes.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(DecodeText(line, kind, false));
    start = end + 1;
  }
  return lines;
}

void ShowInstructions() {
  do {
    // The order of the table matters, since pages 8 and 9 need rows 1 to 4 as page 7 left them.
    // Another round starts properly because page 1 overwrites that heading.
    for (const Page& page : kPages) ShowPage(page);
    ShowTextFile();
  } while (WantsToReadAgain());
}

}  // namespace rw
