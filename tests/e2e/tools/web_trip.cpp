// Makes the whole trip the browser tests drop on the page: a replay recorded over the scripted
// machine by the same driver the terminal tests use, and beside it what the screen showed at
// every key, for the page to be compared with. Run it again to remake both after a change to
// what the game shows:
//   web_trip web/tests/replays
#include <cstdio>
#include <fstream>
#include <string>

#include "e2e/trip_bot.h"

namespace {

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: web_trip FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  rw::e2e::Plan plan;
  plan.route = 'n';
  // The clock at a quarter past two in the afternoon: its seed makes a trip to the settlement.
  const rw::e2e::MadeTrip trip = rw::e2e::MakeTrip(
      plan, 51300.0, [](const rw::e2e::Log& log) { return log.settlements >= 1; },
      folder + "/trip.rwr");
  if (!trip.failure.empty()) {
    std::fprintf(stderr, "web_trip: %s\n", trip.failure.c_str());
    return 1;
  }
  std::ofstream out(folder + "/trip.screens.json");
  out << "{\n  \"keys\": [";
  for (size_t i = 0; i < trip.keys.size(); ++i) out << (i ? ", " : "") << Quoted(trip.keys[i]);
  out << "],\n  \"looks\": [\n";
  for (size_t i = 0; i < trip.looks.size(); ++i) {
    const rw::e2e::Look& look = trip.looks[i];
    out << "    {\"row\": " << look.row << ", \"col\": " << look.col
        << ", \"cursorShown\": " << (look.cursorShown ? "true" : "false") << ", \"rows\": [";
    for (size_t r = 0; r < look.rows.size(); ++r) out << (r ? ", " : "") << Quoted(look.rows[r]);
    out << "]}" << (i + 1 < trip.looks.size() ? "," : "") << "\n";
  }
  out << "  ],\n  \"settlements\": " << trip.log.settlements << "\n}\n";
  return out ? 0 : 1;
}
