/*
 * Turns a byte stream into one-byte keys with each line end as '\r'; what the last key was decides
 * which line ends are skipped before the next.
 */
#include "terminal/plain_keys.h"

namespace rw {

void PlainKeyReader::Feed(std::string_view bytes) { held_.append(bytes); }

void PlainKeyReader::DropWhatIsNoKey() {
  while (!held_.empty()) {
    const char byte = held_.front();
    if (byte == '\n' && afterCr_) {
      afterCr_ = false;
    } else if ((byte == '\r' || byte == '\n') && dropEnter_) {
      dropEnter_ = false;
      afterCr_ = byte == '\r';
    } else {
      return;
    }
    held_.erase(0, 1);
  }
}

std::optional<std::string> PlainKeyReader::TakeKey() {
  DropWhatIsNoKey();
  if (held_.empty()) return std::nullopt;
  const char byte = held_.front();
  held_.erase(0, 1);
  const bool enter = byte == '\r' || byte == '\n';
  afterCr_ = byte == '\r';
  // After 'y', the line end in "y\r\n" is skipped whole; a second line end is Enter.
  dropEnter_ = !enter;
  return std::string(1, enter ? '\r' : byte);
}

bool PlainKeyReader::HasKey() {
  DropWhatIsNoKey();
  return !held_.empty();
}

bool PlainKeyReader::Ended() { return ended_ && !HasKey(); }

}  // namespace rw
