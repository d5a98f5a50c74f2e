#include "browser/browser_host.h"

#include <emscripten.h>

#include "browser/browser_page.h"
#include "platform/clock.h"
#include "platform/cue_name.h"

// The page's side of each call is web/page.js, reached through globalThis.rigwainPage. The
// asynchronous ones return a promise; Asyncify suspends the game until it settles.

// clang-format off
EM_JS(void, page_present, (const char* text, int row, int col, int visible, const char* said), {
  globalThis.rigwainPage.present(UTF8ToString(text), row, col, visible !== 0, UTF8ToString(said));
});
EM_ASYNC_JS(int, page_next_key, (char* name, int size), {
  const key = await globalThis.rigwainPage.nextKey();
  stringToUTF8(key.name, name, size);
  return key.mods;
});
EM_ASYNC_JS(void, page_wait, (double seconds), {
  await globalThis.rigwainPage.wait(seconds);
});
EM_ASYNC_JS(void, page_play, (const char* cue, const char* caption), {
  await globalThis.rigwainPage.play(UTF8ToString(cue), UTF8ToString(caption));
});
EM_JS(void, page_command_tail, (char* tail, int size), {
  stringToUTF8(globalThis.rigwainPage.commandTail(), tail, size);
});
EM_ASYNC_JS(int, page_read_file, (const char* name, int kept, int limit), {
  return await globalThis.rigwainPage.readFile(UTF8ToString(name), kept !== 0, limit);
});
EM_JS(void, page_take_file, (char* bytes, int size), {
  HEAPU8.set(globalThis.rigwainPage.takeFile().subarray(0, size), bytes);
});
EM_JS(int, page_save_file, (const char* name, const char* bytes, int size), {
  return globalThis.rigwainPage.saveFile(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size))
      ? 1 : 0;
});
EM_ASYNC_JS(void, page_await_start, (), {
  await globalThis.rigwainPage.awaitStart();
});
EM_JS(void, page_game_over, (), {
  globalThis.rigwainPage.gameOver();
});
EM_ASYNC_JS(int, page_key_waiting, (double seconds), {
  return await globalThis.rigwainPage.keyWaiting(seconds) ? 1 : 0;
});
EM_JS(int, page_replay_size, (), {
  return globalThis.rigwainPage.replaySize();
});
EM_JS(void, page_replay_name, (char* name, int size), {
  stringToUTF8(globalThis.rigwainPage.replayName(), name, size);
});
EM_JS(void, page_take_replay, (char* bytes, int size), {
  HEAPU8.set(globalThis.rigwainPage.takeReplay().subarray(0, size), bytes);
});
EM_JS(void, page_refuse_replay, (const char* line), {
  globalThis.rigwainPage.refuseReplay(UTF8ToString(line));
});
EM_ASYNC_JS(void, page_stop_replay, (const char* line), {
  await globalThis.rigwainPage.stopReplay(UTF8ToString(line));
});
EM_JS(void, page_trip_under_way, (int underWay), {
  globalThis.rigwainPage.tripUnderWay(underWay !== 0);
});
EM_JS(void, page_keep_recording, (const char* path), {
  globalThis.rigwainPage.keepRecording(UTF8ToString(path));
});
// clang-format on

namespace rw {
namespace {

// The player's own file lives in the browser's storage, since a page cannot write beside
// itself; every other file the game reads is fetched from beside the page.
bool IsKeptInStorage(const std::string& name) { return name == "rigwain.cfg"; }

}  // namespace

// Beside the console, the rows written since the last wait go to the page's live region, one a
// line; the keys a number entry echoes do not (the screen reader says each key as it is typed).
void BrowserHost::Present(const ScreenImage& screen) {
  const std::string text = ConsoleText(screen);
  std::string said;
  for (const std::string& row : written_.Take(screen).rows)
    said += (said.empty() ? "" : "\n") + row;
  page_present(text.c_str(), screen.cursorRow, screen.cursorCol, screen.cursorVisible ? 1 : 0,
               said.c_str());
  TellWhetherATripIsUnderWay();
}

// Told only when it changes: the page asks before it is left while a trip would be lost.
void BrowserHost::TellWhetherATripIsUnderWay() {
  if (!tripUnderWay_) return;
  const bool underWay = tripUnderWay_();
  if (underWay == toldUnderWay_) return;
  toldUnderWay_ = underWay;
  page_trip_under_way(underWay ? 1 : 0);
}

void BrowserHost::KeepRecording(const std::string& path) { page_keep_recording(path.c_str()); }

std::string BrowserHost::ReadKey() {
  char name[32] = {};
  const int mods = page_next_key(name, sizeof name);
  return PcKeyOfBrowserKey(name, static_cast<unsigned>(mods));
}

double BrowserHost::SecondsSinceMidnight() { return LocalSecondsSinceMidnight(); }

std::string BrowserHost::TimeOfDayText() { return LocalTimeOfDayText(); }

void BrowserHost::Wait(double seconds) { page_wait(seconds); }

void BrowserHost::RunCommand(const std::string& line) {
  // Whichever player the line names, the page plays the cue itself; a line that names no cue
  // of ours is a player that finds nothing to play, and is silent.
  if (const std::optional<std::string> cue = CueOfCommandLine(line)) {
    const std::string caption(CaptionOfCue(*cue).value_or(""));
    page_play(cue->c_str(), caption.c_str());
  }
}

bool BrowserHost::KeyWaiting(double seconds) { return page_key_waiting(seconds) != 0; }

std::string BrowserHost::CommandTail() {
  if (tail_) return *tail_;
  char tail[64] = {};
  page_command_tail(tail, sizeof tail);
  return tail;
}

std::optional<FileStart> BrowserHost::ReadGameFile(const std::string& name, std::size_t limit) {
  // One byte more than asked tells whether the file held more.
  const int size =
      page_read_file(name.c_str(), IsKeptInStorage(name) ? 1 : 0, static_cast<int>(limit + 1));
  if (size < 0) return std::nullopt;
  FileStart file;
  file.bytes.resize(static_cast<std::size_t>(size));
  page_take_file(file.bytes.data(), size);
  if (file.bytes.size() > limit) {
    file.bytes.resize(limit);
    file.cut = true;
  }
  return file;
}

bool BrowserHost::SaveGameFile(const std::string& name, std::string_view bytes) {
  if (!IsKeptInStorage(name)) return false;
  return page_save_file(name.c_str(), bytes.data(), static_cast<int>(bytes.size())) != 0;
}

void BrowserHost::AwaitStart() { page_await_start(); }

void BrowserHost::ShowGameOver() { page_game_over(); }

std::optional<BrowserHost::ReplayStart> BrowserHost::TakeReplay() {
  const int size = page_replay_size();
  if (size < 0) return std::nullopt;
  ReplayStart replay;
  char name[256] = {};
  page_replay_name(name, sizeof name);
  replay.name = name;
  replay.bytes.resize(static_cast<std::size_t>(size));
  page_take_replay(replay.bytes.data(), size);
  return replay;
}

void BrowserHost::RefuseReplay(const std::string& line) { page_refuse_replay(line.c_str()); }

void BrowserHost::StopReplay(const std::string& line) {
  page_stop_replay(line.c_str());  // settles never: the game stays stopped where it is
  std::abort();
}

}  // namespace rw
