#pragma once
// The start of one file, as far as it was asked for.

#include <string>

namespace rw {

struct FileStart {
  std::string bytes;  // at most the limit asked for
  bool cut = false;   // the file holds more than that
};

}  // namespace rw
