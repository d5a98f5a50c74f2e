// The terminal host in the plain mode, over two pipes: lines at each wait and not one escape
// sequence, a caption as a cue starts, keys from the pipe with the Enter after a single key
// dropped, and the end of the input ending the game.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "terminal/terminal_host.h"

namespace rw {
namespace {

struct Pipes {
  int keys[2] = {-1, -1};   // what the client sends: the host reads keys[0]
  int lines[2] = {-1, -1};  // what the host writes: the client reads lines[0]
  Pipes() {
    EXPECT_EQ(pipe(keys), 0);
    EXPECT_EQ(pipe(lines), 0);
    fcntl(lines[0], F_SETFL, O_NONBLOCK);
  }
  ~Pipes() {
    for (int fd : {keys[0], keys[1], lines[0], lines[1]}) {
      if (fd >= 0) close(fd);
    }
  }
  void Send(const std::string& bytes) const {
    ASSERT_EQ(write(keys[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string Written() const {
    std::string all;
    char bytes[4096];
    ssize_t n;
    while ((n = read(lines[0], bytes, sizeof bytes)) > 0) all.append(bytes, static_cast<size_t>(n));
    return all;
  }
};

// The game writing `text` on `row`, as the console marks it.
void Write(ScreenImage& screen, int row, const std::u32string& text) {
  for (size_t i = 0; i < text.size(); ++i) screen.cells[row - 1][i] = text[i];
  screen.rowWrittenAt[row - 1] = ++screen.writes;
}

void Echo(ScreenImage& screen, char key) {
  screen.typed += key;
  ++screen.typedCount;
}

TEST(PlainHost, WritesTheRowsOfEachWaitAsLinesAndCaptionsEachCueWithNoEscapeSequence) {
  Pipes pipes;
  TerminalHost host(TerminalHost::Plain{}, pipes.keys[0], pipes.lines[1], "/D1");
  ScreenImage screen;
  Write(screen, 3, U" Truck stop ahead.  Do you want to stop ( Y or N ) ?   ");
  Write(screen, 1, U"            Day: Monday                        Time:  5 P M");
  host.Present(screen);
  EXPECT_EQ(pipes.Written(),
            "            Day: Monday                        Time:  5 P M\n"
            " Truck stop ahead.  Do you want to stop ( Y or N ) ?\n");
  host.Present(screen);
  EXPECT_EQ(pipes.Written(), "") << "nothing written since: nothing said";
  host.RunCommand("true gsb.wav > /dev/null");
  EXPECT_EQ(pipes.Written(), "[sound: the driveway bell dings twice]\n");
  // The keys a pipe sends are its client's own: their echo is not sent back.
  Echo(screen, '4');
  host.Present(screen);
  EXPECT_EQ(pipes.Written(), "");
  // Box lines come as the locale shows them, and never as escape sequences.
  Write(screen, 5, U"\u2551 the Rigwain crew \u2551");
  host.Present(screen);
  const std::string framed = pipes.Written();
  EXPECT_NE(framed.find(" the Rigwain crew "), std::string::npos) << framed;
  EXPECT_EQ(framed.find('\x1b'), std::string::npos);
  EXPECT_EQ(framed.back(), '\n');
}

TEST(PlainHost, KeysComeFromThePipeAndItsEndEndsTheGameWithStatusOne) {
  Pipes pipes;
  TerminalHost host(TerminalHost::Plain{}, pipes.keys[0], pipes.lines[1], "");
  ScreenImage screen;
  pipes.Send("y\r\n55\nn");
  EXPECT_EQ(host.ReadKey(), "y");
  host.Present(screen);  // nothing echoed: y answered a single-key question
  EXPECT_EQ(host.ReadKey(), "5") << "the Enter after a single key is no key";
  Echo(screen, '5');
  host.Present(screen);
  EXPECT_EQ(host.ReadKey(), "5");
  Echo(screen, '5');
  host.Present(screen);
  EXPECT_EQ(host.ReadKey(), "\r") << "a typed line keeps its Enter";
  EXPECT_TRUE(host.KeyWaiting(0.5));
  EXPECT_EQ(host.ReadKey(), "n");
  EXPECT_FALSE(host.KeyWaiting(0.05));
  close(pipes.keys[1]);
  pipes.keys[1] = -1;
  EXPECT_FALSE(host.KeyWaiting(0.05)) << "an ended input is no key pressed";
  EXPECT_EXIT(host.ReadKey(), ::testing::ExitedWithCode(1), "the input has ended");
}

}  // namespace
}  // namespace rw
