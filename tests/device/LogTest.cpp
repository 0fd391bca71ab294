// The log's lines also reach SDL's log, which on a phone is the system log (standard output goes
// nowhere there): each line's text as it stands and its level. On the desktop that copy is off, so
// standard output carries the only one, as before.
#include <SDL_log.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/Log.h"

namespace {

using namespace sky;

struct Seen {
  int category;
  SDL_LogPriority priority;
  std::string text;
};

class SystemLog : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_LogGetOutputFunction(&previous_, &previousData_);
    SDL_LogSetOutputFunction(
        [](void* seen, int category, SDL_LogPriority priority, const char* message) {
          static_cast<std::vector<Seen>*>(seen)->push_back({category, priority, message});
        },
        &seen_);
    Log::setQuiet(true);
  }
  void TearDown() override {
    Log::setSystemLog(false);
    Log::setQuiet(false);
    SDL_LogSetOutputFunction(previous_, previousData_);
  }

  std::vector<Seen> seen_;
  SDL_LogOutputFunction previous_ = nullptr;
  void* previousData_ = nullptr;
};

#ifndef __ANDROID__
TEST_F(SystemLog, IsOffOnTheDesktop) {
  Log::info("[scene] \"Logo\" build index 0 active at 0.000 s");
  EXPECT_TRUE(seen_.empty());
}
#endif

TEST_F(SystemLog, EveryLineArrivesUnchangedWithItsLevel) {
  Log::setSystemLog(true);
  struct Case {
    LogLevel level;
    std::string line;
    SDL_LogPriority priority;
  };
  const std::vector<Case> cases = {
      {LogLevel::Info, "[scene] \"Logo\" build index 0 active at 0.000 s", SDL_LOG_PRIORITY_INFO},
      {LogLevel::Warning, "100% of %s %d %n stays text", SDL_LOG_PRIORITY_WARN},
      {LogLevel::Error, "Охота: Zamknięte \\x1b", SDL_LOG_PRIORITY_ERROR},
      {LogLevel::Info, "  padded  ", SDL_LOG_PRIORITY_INFO},
      {LogLevel::Info, std::string(6000, 'k') + " a long report line", SDL_LOG_PRIORITY_INFO},
  };
  LogCapture capture;
  for (const Case& c : cases) {
    if (c.level == LogLevel::Info) Log::info(c.line);
    if (c.level == LogLevel::Warning) Log::warning(c.line);
    if (c.level == LogLevel::Error) Log::error(c.line);
  }
  ASSERT_EQ(seen_.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(seen_[i].text, cases[i].line);
    EXPECT_EQ(seen_[i].priority, cases[i].priority) << cases[i].line;
    // The application's category: the phone's log shows it under the tag the README names.
    EXPECT_EQ(seen_[i].category, SDL_LOG_CATEGORY_APPLICATION);
    // The game's own readers still get the same line.
    EXPECT_EQ(capture.lines()[i], cases[i].line);
  }
}

}  // namespace
