// Web addresses: which ones the game will open, and that opening them in the browser leaves no
// process behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/device/Device.h"
#include "platform/device/Log.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

TEST(WebAddress, OnlyHttpAndHttpsWithAHostAndNothingHidden) {
  struct Case {
    const char* url;
    bool safe;
  };
  const Case cases[] = {
      {"https://example.com", true},
      {"http://example.com/store?id=game&hl=en#top", true},
      {"https://play.example.com:8443/apps/details", true},
      {"https://user@example.com/", true},
      {"http://[::1]:8080/", true},
      {"https://", false},            // no host
      {"http:///etc/passwd", false},  // no host, a path
      {"https://:443/", false},       // a port and no host
      {"https://user@/", false},      // a user part and no host
      {"https://[]/", false},         // empty brackets
      {"file:///etc/passwd", false},  // another scheme
      {"javascript:alert(1)", false},
      {"HTTPS://example.com", false},   // as the scene writes it: lower case only
      {"https://exa mple.com", false},  // whitespace
      {"https://example.com/a b", false},
      {"https://example.com/\tx", false},
      {"https://example.com/\nx", false},  // a control character
      {"https://example.com/\x7f", false},
      {"https://exa;rm -rf.com", false},  // not a host name
      {"https://example.com;touch${IFS}x/", false},
      {"", false},
      {"https://192.168.0.1:1/", true},
      {"https://[2001:db8::8a2e:370:7334]/x", true},
      {"https://[::ffff:192.0.2.1]:65535", true},
      {"https://example.com/a%20b?q=%7e#frag", true},
      {"https://ex-ample.co_m./", false},  // an empty label at the end
      {"https://[", false},                // no closing bracket
      {"https://[x]evil", false},          // not an address in the brackets, and text after them
      {"https://[::1]evil/", false},
      {"https://[1:2:3:4:5:6:7:8:9]/", false},
      {"https://..", false},
      {"https://.example.com", false},
      {"https://-", false},
      {"https://-example.com", false},
      {"https://example-.com", false},
      {"https://x:99999999", false},  // port out of range
      {"https://x:0", false},
      {"https://x:65536", false},
      {"https://x:", false},
      {"https://x:8o", false},
      {"https://example.com/<script>", false},
      {"https://example.com/a>b", false},
      {"https://example.com/\"x", false},
      {"https://example.com/`id`", false},
      {"https://example.com/a|b", false},
      {"https://example.com/{x}", false},
      {"https://example.com/a\\b", false},
      {"https://example.com/a^b", false},
      {"https://example.com/%zz", false},
      {"https://example.com/#a#b", false},
      {"https://us<er@example.com/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Device::isSafeWebAddress(c.url), c.safe) << c.url;
  EXPECT_FALSE(Device::isSafeWebAddress(std::string("https://example.com/\0x", 22)));
  EXPECT_FALSE(Device::isSafeWebAddress("https://example.com/" + std::string(3000, 'a')));  // absurdly long
}

TEST(WebAddress, HeadlessOnlyLogsAndRecordsWhatItTakes) {
  std::vector<std::string> lines;
  Log::setSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
  Device d;
  EXPECT_TRUE(d.openURL("https://example.com/store"));
  EXPECT_FALSE(d.openURL("https://"));
  Log::setSink(nullptr);
  EXPECT_EQ(d.openedURLs(), std::vector<std::string>{"https://example.com/store"});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Open URL: https://example.com/store");
  EXPECT_NE(lines[1].find("Refused"), std::string::npos);
}

// Stands in for the desktop's browser opener: writes down each address it was given.
class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("skyhunt-browser-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    const fs::path opener = dir_ / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"" << (dir_ / "opened").string() << "\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // The lines the opener wrote, once `count` have arrived (the browser starts on its own time).
  std::string opened(int count) {
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(dir_ / "opened");
      std::stringstream s;
      s << in.rdbuf();
      const std::string text = s.str();
      if (std::count(text.begin(), text.end(), '\n') >= count) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
  fs::path dir_;
  std::string oldPath_;
};

TEST_F(BrowserTest, TheBrowserGetsTheAddressAsOneArgumentAndNoProcessIsLeftBehind) {
  Device d;
  d.setLaunchBrowser(true);
  // Characters a shell would act on reach the browser as they are, inside its one argument.
  const std::string good = "https://example.com/store?id=a&b=$(id)'x'";
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(d.openURL(good));
  std::string expected;
  for (int i = 0; i < 8; ++i) expected += "1|" + good + "\n";
  EXPECT_EQ(opened(8), expected);
  // Every process the opening started has been waited for: no child of ours is left, not even a
  // finished one waiting to be reaped.
  int status = 0;
  errno = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace sky
