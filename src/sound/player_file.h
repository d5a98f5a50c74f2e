#pragma once
// "rigwain.cfg": the player command remembered between runs, one line of text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rw {

class Host;

// How much of "rigwain.cfg" is read: the one item the game uses lies on its first line.
inline constexpr std::size_t kPlayerFileLimit = 4096;

// The first input item of a file's text: leading blanks skipped; a quoted item runs to the
// next double quote; any other item ends at a comma or the line end, trailing blanks dropped.
// Nothing at all to read gives no item.
std::optional<std::string> FirstItem(std::string_view text);

// The player command from "rigwain.cfg", wherever the host keeps it, or none when the file is
// missing, is not a regular file, cannot be read, or holds no item in its first
// kPlayerFileLimit bytes.
std::optional<std::string> ReadPlayerFile();
// The same, as the given host keeps it.
std::optional<std::string> ReadPlayerFile(Host& host);

// Replace "rigwain.cfg" with one line, the command and CR LF. The old file stays whole until
// the new one is complete. False when it could not be written.
bool SavePlayerFile(const std::string& player);

}  // namespace rw
