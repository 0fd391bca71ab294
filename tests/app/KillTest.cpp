// The game can be killed at any moment (the phone kills it, the battery dies): a child process
// saves the bird line's game and the preferences over and over and is killed with SIGKILL at
// random moments. After each kill both files load, `save check` calls the save sound, and no
// save that had finished is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "GameRunner.h"
#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/store/EngineStore.h"
#include "platform/store/FastStore.h"
#include "state/DataCentre.h"
#include "store/TempDir.h"

namespace sky {
namespace {

using testing::exists;
using testing::TempDir;

constexpr int kRounds = 300;
// Kills are spread over this much time at most, so the test stays well under a minute on a
// slow disk (fsync is most of a save); it still needs kMinRounds to pass.
#if defined(__SANITIZE_ADDRESS__)
constexpr auto kTimeBudget = std::chrono::seconds(70);  // sanitized programs start and save slower
#else
constexpr auto kTimeBudget = std::chrono::seconds(25);
#endif
constexpr int kMinRounds = 100;

std::string noteFor(std::int32_t k) { return std::to_string(k) + ":note;" + std::to_string(k * 7); }

// The child: carries on from what is stored, saving both files with new values in a loop and
// reporting each number whose two saves have returned. Never returns.
[[noreturn]] void saveForever(const std::string& folder, int report) {
  ::alarm(20);  // never outlives a parent that stopped watching
  Log::setQuiet(true);
  DataDir::set(folder);
  FastStore::resetShared();
  EngineStore::resetShared();
  DataCentre::ResetToDefaults();
  DataCentre::Load();
  for (std::int32_t k = DataCentre::Coins + 1;; ++k) {
    DataCentre::Coins = k;
    DataCentre::BirdHunted = k;
    DataCentre::LastDateAd1 = noteFor(k);
    DataCentre::MUSIC = static_cast<float>(k % 100) / 100.0f;
    DataCentre::UnlockEnvironment[1] = k % 2 == 0;
    DataCentre::Save();
    EngineStore::shared().setInt("KillRound", k);
    EngineStore::shared().setString("KillNote", noteFor(k));
    if (::write(report, &k, sizeof k) != sizeof k) ::_exit(3);
  }
}

int runSaveCheck(const std::string& folder) {
  const std::string cmd = skytest::gameCommand() + " save check --data-dir '" + folder + "' >/dev/null";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits for `count` reports from the child; false when it died first.
bool awaitReports(int fd, int count, std::int32_t& last) {
  for (int i = 0; i < count; ++i) {
    std::int32_t k = 0;
    if (::read(fd, &k, sizeof k) != sizeof k) return false;
    last = k;
  }
  return true;
}

// Reads what is left in the pipe once the child is dead.
void drainReports(int fd, std::int32_t& last) {
  for (std::int32_t k = 0; ::read(fd, &k, sizeof k) == sizeof k;) last = k;
}

TEST(KillTest, NoFinishedSaveIsLostWhenTheGameIsKilledMidSave) {
  TempDir data;
  const std::string folder = data.path();
  Log::setQuiet(true);
  DataCentre::ResetToDefaults();
  std::mt19937 rng(20261225);
  std::int32_t finished = 0;  // the newest number both of whose saves had returned
  int rounds = 0;
  const auto start = std::chrono::steady_clock::now();
  for (; rounds < kRounds && std::chrono::steady_clock::now() - start < kTimeBudget; ++rounds) {
    SCOPED_TRACE("round " + std::to_string(rounds));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      saveForever(folder, fds[1]);
    }
    ::close(fds[1]);
    // Sometimes during start-up, mostly after a save or two, at a random point of the next one.
    std::int32_t last = finished;
    const bool alive = awaitReports(fds[0], static_cast<int>(rng() % 3), last);
    ::usleep(static_cast<useconds_t>(rng() % 4000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(alive && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saving child died on its own";
    drainReports(fds[0], last);
    ::close(fds[0]);
    finished = std::max(finished, last);
    if (finished == 0) continue;  // killed before its first save: nothing to keep yet

    FastStore save(folder + "/a.bin");
    const std::int32_t coins = save.getInt("Coins", -1);
    ASSERT_GE(coins, finished);
    ASSERT_EQ(save.getInt("BirdHunted", -1), coins);
    ASSERT_EQ(save.getString("LastDateAd1", ""), noteFor(coins));
    ASSERT_EQ(save.size(), static_cast<std::size_t>(DataCentre::kStoredEntries));
    EngineStore prefs(folder + "/prefs.json");
    const std::int32_t round = prefs.getInt("KillRound", -1);
    ASSERT_GE(round, finished);
    ASSERT_LE(round, coins);  // the preferences are saved after the game
    // The note is whole: one of the texts the child wrote, never a mix of two.
    const std::string note = prefs.getString("KillNote", "");
    const std::int32_t noted = std::atoi(note.c_str());
    ASSERT_EQ(note, noteFor(noted));
    ASSERT_LE(noted, coins);
    ASSERT_FALSE(exists(folder + "/a.bin.damaged"));
    ASSERT_FALSE(exists(folder + "/prefs.json.damaged"));
    ASSERT_EQ(runSaveCheck(folder), 0);
  }
  EXPECT_GE(rounds, kMinRounds);
  const std::int32_t saves = finished - DataCentre::Coins;  // the game starts from its default coins
  EXPECT_GE(saves, rounds / 2);
  // What the kills left behind goes when the folder is next opened.
  DataDir::removeStaleTemporaries(folder);
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  std::printf("%d kills, %d saves finished\n", rounds, static_cast<int>(saves));
}

}  // namespace
}  // namespace sky
