#pragma once
// "rigwain.cfg": the player command remembered between runs, one line of text.

#include <optional>
#include <string>
#include <string_view>

namespace rw {

// The first input item of a file's text: leading blanks skipped; a quoted item runs to the
// next double quote; any other item ends at a comma or the line end, trailing blanks dropped.
// Nothing at all to read gives no item.
std::optional<std::string> FirstItem(std::string_view text);

// The player command from "rigwain.cfg" in the current folder, or none when the file is
// missing, cannot be read, or holds no item.
std::optional<std::string> ReadPlayerFile();

// Replace "rigwain.cfg" with one line, the command and CR LF. The old file stays whole until
// the new one is complete. False when it could not be written.
bool SavePlayerFile(const std::string& player);

}  // namespace rw
