#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace rw {
namespace {

// Closes on every way out of a function.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int opened) : fd(opened) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A draft beside `name` that nobody else made: O_EXCL refuses any name that exists, a link of
// any kind included, so a name planted ahead of us costs only another try.
int CreateDraft(const std::string& name, std::string& draftName) {
  const unsigned long stamp =
      static_cast<unsigned long>(std::time(nullptr)) ^ (static_cast<unsigned long>(getpid()) << 16);
  for (unsigned long attempt = 0; attempt < 100; ++attempt) {
    draftName = name + "." + std::to_string(stamp + attempt * 7919) + ".new";
    const int fd = open(draftName.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::optional<FileStart> ReadFileStart(const std::string& name, std::size_t limit) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  Descriptor file(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.fd < 0) return std::nullopt;
  struct stat info {};
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // A plain file after all: reads may block as reads of files do.
  const int flags = fcntl(file.fd, F_GETFL);
  if (flags >= 0) fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);

  // One byte more than asked tells whether the file goes on; memory grows only with what
  // the file really holds.
  FileStart start;
  char chunk[16384];
  while (start.bytes.size() <= limit) {
    const std::size_t wanted = std::min(sizeof chunk, limit + 1 - start.bytes.size());
    const ssize_t count = read(file.fd, chunk, wanted);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    start.bytes.append(chunk, static_cast<std::size_t>(count));
  }
  start.cut = start.bytes.size() > limit;
  if (start.cut) start.bytes.resize(limit);
  return start;
}

bool ReplaceFile(const std::string& name, std::string_view bytes) {
  std::string draftName;
  Descriptor draft(CreateDraft(name, draftName));
  if (draft.fd < 0) return false;
  // Flushed before the rename, so a crash or a power cut leaves the old file or the new one,
  // never an empty one. A file system that cannot flush (EINVAL) still takes the rename.
  bool written = WriteAll(draft.fd, bytes) && (fsync(draft.fd) == 0 || errno == EINVAL);
  written = close(draft.fd) == 0 && written;
  draft.fd = -1;
  if (written && rename(draftName.c_str(), name.c_str()) == 0) return true;
  unlink(draftName.c_str());
  return false;
}

}  // namespace rw
