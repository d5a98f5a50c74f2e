// The game's files in its folder: only plain files read, never blocking, never more than
// asked; a file replaced through a draft of our own.

#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/watchdog.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  fs::path folder;
  fs::path previous;

  void SetUp() override {
    previous = fs::current_path();
    folder = fs::temp_directory_path() /
             ("rigwain-files-test-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(folder);
  }

  static void Write(const fs::path& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  int Entries() const {
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
    return entries;
  }
};

TEST_F(FilesTest, ReadsAtMostTheLimitAndTellsWhetherTheFileGoesOn) {
  struct Case {
    std::string bytes;
    std::size_t limit;
    std::string read;
    bool cut;
  } cases[] = {
      {"", 8, "", false},
      {"wplay\r\n", 8, "wplay\r\n", false},
      {"12345678", 8, "12345678", false},
      {"123456789", 8, "12345678", true},
      {std::string(100000, 'x'), 10, std::string(10, 'x'), true},
  };
  for (const Case& c : cases) {
    Write("notes", c.bytes);
    const std::optional<FileStart> start = ReadFileStart("notes", c.limit);
    ASSERT_TRUE(start) << c.bytes.size();
    EXPECT_EQ(start->bytes, c.read) << c.bytes.size();
    EXPECT_EQ(start->cut, c.cut) << c.bytes.size();
  }
  Write("target", "linked\n");
  fs::create_symlink("target", "link");
  ASSERT_TRUE(ReadFileStart("link", 64)) << "a link to a plain file is read";
  EXPECT_EQ(ReadFileStart("link", 64)->bytes, "linked\n");
}

// A FIFO would block the open until a writer comes; /dev/zero and /dev/urandom never end;
// a folder cannot be read. Each is taken as no file at all, at once and in little memory.
TEST_F(FilesTest, OnlyPlainFilesAreReadAndNothingElseHangsOrFillsMemory) {
  GTEST_FLAG_SET(death_test_style, "fast");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  fs::create_symlink("/dev/zero", "zero");
  fs::create_symlink("/dev/urandom", "urandom");
  fs::create_directory("folder");
  EXPECT_EXIT(
      {
        testing::StartWatchdog();
        for (const char* name : {"fifo", "zero", "urandom", "folder", "missing"}) {
          if (ReadFileStart(name, 1u << 30)) {
            std::fprintf(stderr, "%s was read\n", name);
            std::_Exit(1);
          }
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FilesTest, AHugeFileIsReadOnlyAsFarAsAsked) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // Sparse: eight gigabytes on paper, nothing on the disk.
  Write("huge", "first line\r\n");
  fs::resize_file("huge", 8ull << 30);
  EXPECT_EXIT(
      {
        testing::StartWatchdog();
        const std::optional<FileStart> start = ReadFileStart("huge", 4096);
        std::_Exit(start && start->cut && start->bytes.substr(0, 12) == "first line\r\n" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FilesTest, ReplacingWritesThroughNoPlantedNameAndLeavesOnlyTheFile) {
  Write("target", "precious\n");
  // A link where the old draft used to be, and the file itself a link: neither is followed.
  fs::create_symlink("target", "rigwain.cfg.new");
  fs::create_symlink("target", "rigwain.cfg");
  ASSERT_TRUE(ReplaceFile("rigwain.cfg", "wplay\r\n"));
  EXPECT_EQ(Read("target"), "precious\n");
  EXPECT_FALSE(fs::is_symlink("rigwain.cfg"));
  EXPECT_EQ(Read("rigwain.cfg"), "wplay\r\n");
  EXPECT_EQ(fs::read_symlink("rigwain.cfg.new"), "target");
  EXPECT_EQ(Entries(), 3);  // target, the planted link and the file: no draft left

  ASSERT_TRUE(ReplaceFile("rigwain.cfg", "plany\r\n"));
  EXPECT_EQ(Read("rigwain.cfg"), "plany\r\n");
  EXPECT_EQ(Entries(), 3);
  struct stat info {};
  ASSERT_EQ(stat("rigwain.cfg", &info), 0);
  EXPECT_TRUE(info.st_mode & S_IRUSR);
  EXPECT_TRUE(info.st_mode & S_IWUSR);
}

TEST_F(FilesTest, AFileThatCannotBeReplacedStaysAsItWasAndLeavesNoDraft) {
  fs::create_directory("rigwain.cfg");
  Write("rigwain.cfg/inside", "kept");
  EXPECT_FALSE(ReplaceFile("rigwain.cfg", "wplay\r\n"));
  EXPECT_EQ(Read("rigwain.cfg/inside"), "kept");
  EXPECT_EQ(Entries(), 1);
  EXPECT_FALSE(ReplaceFile("no such folder/rigwain.cfg", "wplay\r\n"));
  EXPECT_EQ(Entries(), 1);
}

}  // namespace
}  // namespace rw
