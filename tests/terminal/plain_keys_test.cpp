// The keys a pipe or a file sends the plain mode: bytes as keys, a line end as Enter, and the
// line end after a single-key answer dropped.

#include "terminal/plain_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rw {
namespace {

// One step of a client and the game: bytes arrive, the game takes the keys it can (marking
// which went into a typed line), or the input ends.
struct Step {
  std::string bytes;
  int keysTaken = 0;
  bool typed = false;  // the keys taken in this step were echoed by a number entry
  bool end = false;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
  std::string keys;  // every key taken, in order ("\r" for Enter)
  bool endedAtLast;
};

TEST(PlainKeyReader, LinesBecomeKeysAndTheEnterAfterASingleKeyIsDropped) {
  const std::vector<Case> cases = {
      {"a key and its Enter is the key alone", {{"y\n", 2}}, "y", false},
      {"CR LF after a key is dropped whole", {{"y\r\n", 2}}, "y", false},
      {"a lone CR after a key is dropped too", {{"n\rm\r", 3}}, "nm", false},
      {"keys sent together are keys one by one", {{"yn", 2}}, "yn", false},
      {"a number typed keeps its Enter", {{"400\n", 4, true}}, "400\r", false},
      {"CR LF after a number is one Enter", {{"55\r\n", 3, true}, {"y\n", 2}}, "55\ry", false},
      {"an Enter alone is a key", {{"\n", 1}}, "\r", false},
      {"a second Enter after a key is a key", {{"y\n\n", 2}}, "y\r", false},
      {"the LF of a CR LF that comes in a later read is still dropped",
       {{"y\r", 2}, {"\nn", 1}},
       "yn",
       false},
      {"a number's Enter split between reads", {{"7\r", 2, true}, {"\n", 1}}, "7\r", false},
      {"Esc is a key, and its Enter dropped", {{"\x1b\ny\n", 3}}, "\x1by", false},
      {"the end of the input comes once the keys held are taken",
       {{"y\n", 0, false, true}, {"", 2}},
       "y",
       true},
      {"the end after a number without its Enter", {{"12", 2, true, true}}, "12", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlainKeyReader reader;
    std::string keys;
    for (const Step& step : c.steps) {
      reader.Feed(step.bytes);
      if (step.end) reader.End();
      for (int i = 0; i < step.keysTaken; ++i) {
        if (!reader.HasKey()) break;
        const std::optional<std::string> key = reader.TakeKey();
        ASSERT_TRUE(key.has_value());
        keys += *key;
        if (step.typed) reader.LastKeyWasTyped();
      }
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_FALSE(reader.HasKey()) << "keys left over";
    EXPECT_EQ(reader.Ended(), c.endedAtLast);
  }
}

}  // namespace
}  // namespace rw
