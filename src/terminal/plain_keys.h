#pragma once
// The keys of the plain mode when standard input is a pipe or a file: each byte is one key,
// and a line end is Enter. A client that sends whole lines (a script, a chat bot, a shell
// inside an editor) answers a single-key question with "y" and Enter, and a number with
// "40000" and Enter: the Enter after a single key is no answer to anything, so it is dropped.
// Pure: no read() inside, so a table test drives it.

#include <optional>
#include <string>
#include <string_view>

namespace rw {

class PlainKeyReader {
 public:
  // The bytes read from the input, in order.
  void Feed(std::string_view bytes);
  // The input has ended: once the keys held are taken, no more will come.
  void End() { ended_ = true; }

  // The next key (one byte; Enter as "\r"), when one is held.
  std::optional<std::string> TakeKey();
  // Whether a key is held, without taking it.
  bool HasKey();
  // True when no key is held and none will come.
  bool Ended();
  // Whether the input has ended, keys still held or not.
  bool InputEnded() const { return ended_; }

  // The key last taken went into a typed line (the game echoed it): an Enter after it ends
  // that line, and is a key.
  void LastKeyWasTyped() { dropEnter_ = false; }

 private:
  // Drops what is no key: the LF of a CR LF, and the line end after a single-key answer.
  void DropWhatIsNoKey();

  std::string held_;
  bool ended_ = false;
  bool afterCr_ = false;    // the last byte taken was CR: an LF next is part of the same Enter
  bool dropEnter_ = false;  // the last key taken may have answered a single-key question
};

}  // namespace rw
