#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rw {

// The nine built-in pages, then "rigwain.txt", then the question whether to read them again.
void ShowInstructions();

// The lines of "rigwain.txt" as the cells show them, each without its line end (CR LF, or LF
// alone); a last line without a line end still counts, and an empty file has no lines. The
// whole file decides how its bytes are read: UTF-8 when it is valid UTF-8 throughout, PC
// characters throughout otherwise.
std::vector<std::u32string> TextFileLines(std::string_view bytes);

}  // namespace rw
