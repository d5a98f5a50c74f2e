#pragma once
// The game's own files, as the terminal host reads and writes them. A file that a user or a
// stranger put there must not hang the game or eat its memory: only plain files are read, never
// with an open that could block, and never more of them than asked for. A file is replaced by
// renaming a fresh draft over it, so a planted name or link is never written through.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_start.h"

namespace rw {

// The first `limit` bytes of the named file, or none when it is missing, cannot be opened, is
// not a regular file (a FIFO, a device, a folder; a link counts as what it points to), or
// cannot be read.
std::optional<FileStart> ReadFileStart(const std::string& name, std::size_t limit);

// Replace the named file with `bytes`: written to a new file of our own in the same folder
// (created, never opened if it exists, never through a link), flushed to the disk, then
// renamed over the name. False when any step fails; no draft is left behind then, and the old
// file is untouched.
bool ReplaceFile(const std::string& name, std::string_view bytes);

}  // namespace rw
