/*
 * Checks that the game's progress record, held in DataCentre's static fields, is written to its
 * store file and read back unchanged. Two macro lists name the fields, stored and unstored, and
 * the helpers expand them to copy, scramble or compare the whole record. Most tests change fields,
 * call Save, act out a new process with restart, then call Load and compare. Because the record
 * and the shared store belong to the whole process, restart has to clear both; otherwise Load
 * could pass on values that were still in memory. Other tests cover damaged files, folders that
 * can't be written and sums at the integer limits.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <tuple>

#include "SaveFolder.h"
#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/store/FastStore.h"
#include "state/DataCentre.h"
#include "store/TempDir.h"

namespace sky {
namespace {

using testing::exists;
using testing::readText;
using testing::TempDir;
using testing::writeText;

// Every field of the record, stored ones first.
// clang-format off
#define STORED_FIELDS(X) \
  X(CurrentLevel) \
  X(OneTimeTotalCoins) \
  X(OneTimePopupCoins) \
  X(Coins) \
  X(BirdHunted) \
  X(UnlockBirdEnvironment1) \
  X(UnlockBirdEnvironment2) \
  X(UnlockBirdEnvironment3) \
  X(UnlockCrowBird_Environment01) \
  X(UnlockDuckBird_Environment01) \
  X(UnlockEagleBird_Environment01) \
  X(UnlockPigeonBird_Environment01) \
  X(UnlockSeagulBird_Environment01) \
  X(UnlockOwlBird_Environment01) \
  X(UnlockSparrowBird_Environment01) \
  X(UnlockCrowBird_Environment02) \
  X(UnlockDuckBird_Environment02) \
  X(UnlockEagleBird_Environment02) \
  X(UnlockPigeonBird_Environment02) \
  X(UnlockSeagulBird_Environment02) \
  X(UnlockOwlBird_Environment02) \
  X(UnlockSparrowBird_Environment02) \
  X(UnlockCrowBird_Environment03) \
  X(UnlockDuckBird_Environment03) \
  X(UnlockEagleBird_Environment03) \
  X(UnlockPigeonBird_Environment03) \
  X(UnlockSeagulBird_Environment03) \
  X(UnlockOwlBird_Environment03) \
  X(UnlockSparrowBird_Environment03) \
  X(UnlockEnvironment) \
  X(MUSIC) \
  X(SOUND) \
  X(AUTOFIRING) \
  X(CutSceneShown) \
  X(FirstTimeReward) \
  X(LastDateAd1) \
  X(UnlockPrimaryWeapon) \
  X(UnlockedSecondaryWeapon) \
  X(PrimaryEquiped) \
  X(SecondaryEquiped) \
  X(isSMGPurchased) \
  X(AdsIncrement2000) \
  X(AdsIncrement5000) \
  X(AdsIncrement15000) \
  X(AdsIncrement50000)
// Fields that must come back at their defaults after a restart. A new field belongs in one of the
// two lists; left out of both, it would be missed by the snapshots and by every comparison made
// from them.
#define UNSTORED_FIELDS(X) \
  X(SelectedWeaponMenu) \
  X(headShots) \
  X(MAX_LIVES) \
  X(totalGrenades) \
  X(LevelCompleteCash) \
  X(LevelCompleteBonus) \
  X(UnlockBird) \
  X(totalGameTime) \
  X(totalLevelsZomies) \
  X(EnvID) \
  X(BirdID_Env01) \
  X(BirdID_Env02) \
  X(BirdID_Env03) \
  X(backButtonDisable) \
  X(UnlockedGrenadeWeapon) \
  X(PrimaryWeaponPrice) \
  X(SecondaryWeaponPrice) \
  X(GrenadeWeaponPrice) \
  X(DailyRewardArray) \
  X(PrimarySelectionState) \
  X(SecondarySelectionState) \
  X(GrenadeSelectionState)
// clang-format on

// A copy of every field, to compare whole records.
struct Snapshot {
// Takes each member's type from the record itself, so DECLARE(Coins) becomes
// decltype(DataCentre::Coins) Coins; and a change of type there needs no change here.
#define DECLARE(f) decltype(DataCentre::f) f;
  STORED_FIELDS(DECLARE)
  UNSTORED_FIELDS(DECLARE)
#undef DECLARE

  static Snapshot capture() {
    // The members hold nothing useful until the COPY lines below have filled them from both lists.
    Snapshot s;
#define COPY(f) s.f = DataCentre::f;
    STORED_FIELDS(COPY)
    UNSTORED_FIELDS(COPY)
#undef COPY
    return s;
  }
};

// What the record holds before anything in the process touches it.
const Snapshot kFirstUse = Snapshot::capture();

// Gives every element of every field a value unlike its default and unlike its neighbours'.
struct Scrambler {
  // Runs on through all fields and array elements, so two values swapped or stored under the wrong
  // index show up as a difference.
  int n = 0;
  void operator()(std::int32_t& v) { v = 7000 + 13 * n++; }
  // Stays between 0.003 and 0.963, so it can't equal 1, the default of both volumes.
  void operator()(float& v) { v = 0.01f * static_cast<float>(n++ % 97) + 0.003f; }
  // Flips a flag unless the count leaves 1 when divided by 3. Three false flags met at counts 0, 1
  // and 2 become true, false, true, so an array ends up mixed instead of uniform.
  void operator()(bool& v) { v = (n++ % 3) != 1 ? !v : v; }
  // The colon and semicolon are the store file's own separators, so text like t:36;x has to be
  // escaped to survive.
  void operator()(std::string& v) { v = "t:" + std::to_string(n++) + ";x"; }
  template <class T, std::size_t N>
  void operator()(std::array<T, N>& a) {
    // Hands each element back to the overload for its type, so the count moves on by one per
    // element.
    for (auto& e : a) (*this)(e);
  }
};

void scrambleAll() {
  // One Scrambler serves both lists, in a fixed order, so the same starting record gives the same
  // values on each run.
  Scrambler s;
#define SCRAMBLE(f) s(DataCentre::f);
  STORED_FIELDS(SCRAMBLE) UNSTORED_FIELDS(SCRAMBLE)
#undef SCRAMBLE
}

void expectStoredEqual(const Snapshot& got, const Snapshot& want) {
// Names the field in the message and carries on after a mismatch, so one run reports all the
// fields that differ.
#define CMP(f) EXPECT_EQ(got.f, want.f) << #f;
  STORED_FIELDS(CMP)
#undef CMP
}
void expectUnstoredEqual(const Snapshot& got, const Snapshot& want) {
#define CMP(f) EXPECT_EQ(got.f, want.f) << #f;
  UNSTORED_FIELDS(CMP)
#undef CMP
}

template <std::size_t N>
std::array<bool, N> firstOpen() {
  // The empty braces set all flags to false before the first is opened: firstOpen<3>() gives true,
  // false, false.
  std::array<bool, N> a{};
  a[0] = true;
  return a;
}

// The defaults of a fresh install, field by field.
void expectFreshInstall(const Snapshot& s) {
  EXPECT_EQ(s.CurrentLevel, 0);
  EXPECT_EQ(s.SelectedWeaponMenu, 0);
  EXPECT_EQ(s.headShots, 0);
  EXPECT_EQ(s.OneTimeTotalCoins, 1);
  EXPECT_EQ(s.OneTimePopupCoins, 1);
  EXPECT_EQ(s.MAX_LIVES, 5);
  EXPECT_EQ(s.Coins, 1000);
  EXPECT_EQ(s.BirdHunted, 0);
  EXPECT_EQ(s.totalGrenades, 0);
  // Seven birds in each list, with the first one open.
  for (const auto* birds :
       {&s.UnlockBirdEnvironment1, &s.UnlockBirdEnvironment2, &s.UnlockBirdEnvironment3, &s.UnlockBird})
    EXPECT_EQ(*birds, firstOpen<7>());
  // Seven birds in three environments make 21 lists of ten levels, each with its first level open.
  for (const auto* levels :
       {&s.UnlockCrowBird_Environment01,    &s.UnlockDuckBird_Environment01,    &s.UnlockEagleBird_Environment01,
        &s.UnlockPigeonBird_Environment01,  &s.UnlockSeagulBird_Environment01,  &s.UnlockOwlBird_Environment01,
        &s.UnlockSparrowBird_Environment01, &s.UnlockCrowBird_Environment02,    &s.UnlockDuckBird_Environment02,
        &s.UnlockEagleBird_Environment02,   &s.UnlockPigeonBird_Environment02,  &s.UnlockSeagulBird_Environment02,
        &s.UnlockOwlBird_Environment02,     &s.UnlockSparrowBird_Environment02, &s.UnlockCrowBird_Environment03,
        &s.UnlockDuckBird_Environment03,    &s.UnlockEagleBird_Environment03,   &s.UnlockPigeonBird_Environment03,
        &s.UnlockSeagulBird_Environment03,  &s.UnlockOwlBird_Environment03,     &s.UnlockSparrowBird_Environment03})
    EXPECT_EQ(*levels, firstOpen<10>());
  EXPECT_EQ(s.UnlockEnvironment, firstOpen<3>());
  // The outer parentheses keep the macro from splitting the array at its commas.
  EXPECT_EQ(s.LevelCompleteCash, (std::array<std::int32_t, 10>{100, 120, 120, 250, 150, 200, 220, 300, 200, 250}));
  EXPECT_EQ(s.LevelCompleteBonus, (std::array<std::int32_t, 10>{30, 40, 50, 70, 60, 70, 70, 80, 70, 80}));
  EXPECT_EQ(s.totalGameTime, (std::array<std::int32_t, 10>{60, 80, 100, 120, 130, 150, 160, 180, 200, 220}));
  EXPECT_EQ(s.totalLevelsZomies, (std::array<std::int32_t, 10>{2, 5, 7, 15, 22, 26, 33, 39, 40, 45}));
  EXPECT_EQ(s.MUSIC, 1.0f);
  EXPECT_EQ(s.SOUND, 1.0f);
  EXPECT_TRUE(s.AUTOFIRING);
  EXPECT_FALSE(s.CutSceneShown);
  EXPECT_TRUE(s.FirstTimeReward);
  EXPECT_EQ(s.EnvID, 0);
  EXPECT_EQ(s.BirdID_Env01, 0);
  EXPECT_EQ(s.BirdID_Env02, 0);
  EXPECT_EQ(s.BirdID_Env03, 0);
  EXPECT_EQ(s.LastDateAd1, "");
  EXPECT_FALSE(s.backButtonDisable);
  EXPECT_EQ(s.UnlockPrimaryWeapon, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(s.UnlockedSecondaryWeapon, (std::array<std::int32_t, 2>{1, 0}));  // Pistol owned
  EXPECT_EQ(s.UnlockedGrenadeWeapon, (std::array<std::int32_t, 2>{0, 0}));
  EXPECT_EQ(s.PrimaryWeaponPrice, (std::array<std::int32_t, 4>{2000, 10000, 25000, 50000}));
  EXPECT_EQ(s.SecondaryWeaponPrice, (std::array<std::int32_t, 2>{0, 30000}));
  EXPECT_EQ(s.GrenadeWeaponPrice, (std::array<std::int32_t, 2>{5000, 10000}));
  // Stops here on a wrong size, since front and back need a list that isn't empty. From 200 to
  // 2000 in steps of 100 makes 19 rewards.
  ASSERT_EQ(s.DailyRewardArray.size(), 19u);
  EXPECT_EQ(s.DailyRewardArray.front(), 200);
  EXPECT_EQ(s.DailyRewardArray.back(), 2000);
  for (std::size_t i = 1; i < s.DailyRewardArray.size(); ++i)
    EXPECT_EQ(s.DailyRewardArray[i] - s.DailyRewardArray[i - 1], 100) << i;
  EXPECT_EQ(s.PrimarySelectionState, 0);
  EXPECT_EQ(s.SecondarySelectionState, 0);
  EXPECT_EQ(s.GrenadeSelectionState, 0);
  EXPECT_EQ(s.PrimaryEquiped, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(s.SecondaryEquiped, (std::array<std::int32_t, 2>{1, 0}));  // Pistol equipped
  EXPECT_FALSE(s.isSMGPurchased);
  EXPECT_EQ(s.AdsIncrement2000, 0);
  EXPECT_EQ(s.AdsIncrement5000, 0);
  EXPECT_EQ(s.AdsIncrement15000, 0);
  EXPECT_EQ(s.AdsIncrement50000, 0);
}

// The stored keys and their type names, in the order Save writes them.
std::vector<std::pair<std::string, std::string>> expectedSaveEntries() {
  // Builds the list by hand, not from the field macros, so that a renamed key or a changed order
  // shows up as a failure. It adds up to 12 single values, 21 bird flags, 210 level flags, 3
  // environments, 12 weapon entries and 4 ad counters: 262.
  const std::string b = "System.Boolean", i = "System.Int32";
  std::vector<std::pair<std::string, std::string>> e = {{"Coins", i},
                                                        {"BirdHunted", i},
                                                        {"isSMGPurchased", b},
                                                        {"MUSIC", "System.Single"},
                                                        {"SOUND", "System.Single"},
                                                        {"AUTOFIRING", b},
                                                        {"OneTimePopupCoins", i},
                                                        {"OneTimeTotalCoins", i},
                                                        {"CutSceneShown", b},
                                                        {"FirstTimeReward", b},
                                                        {"CurrentLevel", i},
                                                        {"LastDateAd1", "System.String"}};
  // Adds one entry per array element, the index following the tag directly, so UnlockEnvironment
  // gives UnlockEnvironment0 to UnlockEnvironment2.
  auto family = [&](const std::string& tag, int n, const std::string& type) {
    for (int k = 0; k < n; ++k) e.emplace_back(tag + std::to_string(k), type);
  };
  for (const char* env : {"1", "2", "3"}) family(std::string("UnlockBirdEnvironment") + env, 7, b);
  // The environment is the outer loop: all seven birds of 01 come before the first of 02. The
  // order counts, as the save test compares entry by entry.
  for (const char* env : {"01", "02", "03"})
    for (const char* bird : {"Crow", "Duck", "Eagle", "Pigeon", "Seagul", "Owl", "Sparrow"})
      family(std::string("Unlock") + bird + "Bird_Environment" + env, 10, b);
  family("UnlockEnvironment", 3, b);
  family("UnlockedSecondaryWeapon", 2, i);
  family("UnlockPrimaryWeapon", 4, i);
  family("PrimaryEquiped", 4, i);
  family("SecondaryEquiped", 2, i);
  for (const char* k : {"AdsIncrement2000", "AdsIncrement5000", "AdsIncrement15000", "AdsIncrement50000"})
    e.emplace_back(k, i);
  return e;
}

class DataCentreTest : public statetest::SaveFolderTest {
 protected:
  // A new process: the record back to its defaults, the store read again from its file.
  static void restart() {
    // Load isn't called here, so a test can look at the store or the defaults before the values
    // are read back.
    FastStore::resetShared();
    DataCentre::ResetToDefaults();
  }
  std::string storeFile() const { return dir.file("a.bin"); }
};

// The snapshot is taken while the program starts, before a test can have changed the record.
TEST_F(DataCentreTest, FirstUseHoldsTheFreshInstallDefaults) { expectFreshInstall(kFirstUse); }

TEST_F(DataCentreTest, ResetToDefaultsMatchesFirstUse) {
  scrambleAll();
  // Makes sure the scramble took effect; without it the test could pass on a record that never
  // changed.
  EXPECT_NE(DataCentre::Coins, 1000);
  DataCentre::ResetToDefaults();
  const Snapshot now = Snapshot::capture();
  expectStoredEqual(now, kFirstUse);
  expectUnstoredEqual(now, kFirstUse);
}

TEST_F(DataCentreTest, SaveWritesThe262EntriesInOrderWithTheirTypes) {
  // A store of the test's own, apart from the shared one, to look at the entries before a file is
  // involved.
  FastStore memory;
  DataCentre::SaveTo(memory);
  const auto entries = memory.entries();
  const auto expected = expectedSaveEntries();
  // Both sizes are settled first, because the loop uses one index for the two lists.
  ASSERT_EQ(entries.size(), 262u);
  ASSERT_EQ(expected.size(), 262u);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    EXPECT_EQ(entries[k].key, expected[k].first) << k;
    EXPECT_EQ(entries[k].typeName, expected[k].second) << k;
  }
  EXPECT_EQ(DataCentre::kStoredEntries, 262);
  EXPECT_EQ(memory.getInt("Coins", 0), 1000);
  // The key is environment 01 followed by level 0, not an environment 010. The fallback passed in
  // is the opposite of the expected value, here and on the next line, so a missing key can't pass.
  EXPECT_TRUE(memory.getBool("UnlockCrowBird_Environment010", false));
  EXPECT_FALSE(memory.getBool("UnlockCrowBird_Environment011", true));
  EXPECT_EQ(memory.getInt("UnlockedSecondaryWeapon0", 0), 1);
  EXPECT_EQ(memory.getInt("SecondaryEquiped0", 0), 1);
  EXPECT_EQ(memory.getFloat("MUSIC", 0.0f), 1.0f);

  // The file Save() writes holds the same entries in the same order: key : value : type, joined
  // by " ; " (none of the game's keys needs an escape).
  DataCentre::Save();
  const std::string text = readText(storeFile());
  std::vector<std::pair<std::string, std::string>> inFile;
  // Cuts the text at each " ; ". For the last entry `end` is the end of the text, so `from` lands
  // three past it and the loop stops.
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t end = text.find(" ; ", from);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(from, end - from);
    // The key ends at the first " : " and the type starts after the last one, so the value between
    // them is passed over. Equal positions mean an entry without all three parts.
    const std::size_t a = entry.find(" : "), b = entry.rfind(" : ");
    ASSERT_NE(a, b) << entry;
    inFile.emplace_back(entry.substr(0, a), entry.substr(b + 3));
    from = end + 3;
  }
  EXPECT_EQ(inFile, expected);
}

TEST_F(DataCentreTest, KeySchemeAppendsTheIndexToTheFieldName) {
  // The last index of a ten-level array, and below it a default switched off, so that both true
  // and false have to come through the file.
  DataCentre::UnlockSparrowBird_Environment03[9] = true;
  DataCentre::UnlockCrowBird_Environment01[0] = false;
  DataCentre::UnlockPrimaryWeapon[3] = 1;
  DataCentre::Save();
  restart();
  FastStore& store = FastStore::shared();
  EXPECT_TRUE(store.getBool("UnlockSparrowBird_Environment039", false));
  EXPECT_FALSE(store.getBool("UnlockCrowBird_Environment010", true));
  EXPECT_EQ(store.getInt("UnlockPrimaryWeapon3", 0), 1);
  // Looks at the raw text too: the flag is written as True, with a capital.
  EXPECT_NE(readText(storeFile()).find("UnlockSparrowBird_Environment039 : True : System.Boolean"), std::string::npos);
  DataCentre::Load();
  EXPECT_TRUE(DataCentre::UnlockSparrowBird_Environment03[9]);
  EXPECT_FALSE(DataCentre::UnlockCrowBird_Environment01[0]);
  EXPECT_EQ(DataCentre::UnlockPrimaryWeapon[3], 1);
}

TEST_F(DataCentreTest, EveryStoredFieldSurvivesARestartAndNothingElseDoes) {
  scrambleAll();
  // Set after the scramble, which would overwrite it. The backslash before the colon tests that an
  // escape character in the text is itself escaped.
  DataCentre::LastDateAd1 = "638412345678901234:x;y\\:";  // separators inside the text
  DataCentre::EnvID = 2;
  DataCentre::BirdID_Env01 = 3;
  DataCentre::BirdID_Env02 = 5;
  DataCentre::BirdID_Env03 = 7;
  // Taken before Save, so a Save that altered the record would be noticed as well.
  const Snapshot saved = Snapshot::capture();
  DataCentre::Save();
  ASSERT_TRUE(exists(storeFile()));

  restart();
  DataCentre::Load();
  const Snapshot loaded = Snapshot::capture();
  expectStoredEqual(loaded, saved);
  // The scramble changed these too, so finding the first-use values proves they were neither saved
  // nor left over in memory.
  expectUnstoredEqual(loaded, kFirstUse);
  EXPECT_EQ(DataCentre::EnvID, 0);
  EXPECT_EQ(DataCentre::BirdID_Env01, 0);
  EXPECT_EQ(DataCentre::BirdID_Env02, 0);
  EXPECT_EQ(DataCentre::BirdID_Env03, 0);
  EXPECT_EQ(DataCentre::LastDateAd1, "638412345678901234:x;y\\:");
  EXPECT_EQ(FastStore::shared().size(), 262u);
}

TEST_F(DataCentreTest, LoadOnAFreshInstallKeepsDefaultsAndWritesNothing) {
  DataCentre::Load();
  expectFreshInstall(Snapshot::capture());
  // Reading alone must leave the store unmarked and create no file; the first file appears with
  // the Save below.
  EXPECT_FALSE(FastStore::shared().changed());
  EXPECT_FALSE(exists(storeFile()));
  DataCentre::Save();
  EXPECT_TRUE(exists(storeFile()));
}

TEST_F(DataCentreTest, LoadKeepsTheCurrentValueWhereTheStoreHasNoEntry) {
  // A file with just two entries, as a save that lacks the other keys would look.
  writeText(storeFile(), "Coins : 5000 : System.Int32 ; UnlockEnvironment1 : True : System.Boolean");
  // Values unlike the defaults of 0 and 1, so keeping them can be told from resetting them.
  DataCentre::BirdHunted = 42;
  DataCentre::MUSIC = 0.5f;
  DataCentre::Load();
  EXPECT_EQ(DataCentre::Coins, 5000);
  EXPECT_TRUE(DataCentre::UnlockEnvironment[1]);
  EXPECT_FALSE(DataCentre::UnlockEnvironment[2]);
  EXPECT_EQ(DataCentre::BirdHunted, 42);
  EXPECT_EQ(DataCentre::MUSIC, 0.5f);
}

TEST_F(DataCentreTest, EverySaveRewritesTheFileEvenWithNoChange) {
  DataCentre::Save();
  const std::string first = readText(storeFile());
  // With the file gone and the record the same, the second Save can restore it only by writing
  // without regard to changes.
  std::filesystem::remove(storeFile());
  DataCentre::Save();
  EXPECT_EQ(readText(storeFile()), first);
}

TEST_F(DataCentreTest, DamagedSaveKeepsWhatReadsAndACopy) {
  // The middle entry is well formed, but its value isn't a number. The entries on both sides must
  // still be read.
  const std::string damaged =
      "Coins : 5000 : System.Int32 ; BirdHunted : lots : System.Int32 ; MUSIC : 0.25 : System.Single";
  writeText(storeFile(), damaged);
  DataCentre::BirdHunted = 3;
  LogCapture log;
  DataCentre::Load();
  // One line for the whole load, and it names the file.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains(storeFile()));
  EXPECT_EQ(DataCentre::Coins, 5000);
  EXPECT_EQ(DataCentre::BirdHunted, 3);
  EXPECT_EQ(DataCentre::MUSIC, 0.25f);
  // Saving replaces the damaged file, so its old text has to be found beside it under the .damaged
  // name. After the restart BirdHunted reads 3, the value kept in memory and now saved properly.
  DataCentre::Save();
  EXPECT_EQ(readText(storeFile() + ".damaged"), damaged);
  restart();
  DataCentre::Load();
  EXPECT_EQ(DataCentre::Coins, 5000);
  EXPECT_EQ(DataCentre::BirdHunted, 3);
}

TEST_F(DataCentreTest, UnwritableFolderKeepsValuesAndTheNextSaveWrites) {
  // An ordinary file stands where a folder is needed, so the data folder can't be made beneath it
  // and the save fails.
  const std::string blocker = dir.file("blocker");
  writeText(blocker, "x");
  DataDir::set(blocker + "/data");
  // Drops the shared store so that the next one is opened for the new folder.
  FastStore::resetShared();
  DataCentre::Coins = 4321;
  LogCapture log;
  DataCentre::Save();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains(blocker + "/data/a.bin"));
  EXPECT_EQ(DataCentre::Coins, 4321);
  // The failed write must not lose the value: it stays in the store's memory as well as in the
  // record.
  EXPECT_EQ(FastStore::shared().getInt("Coins", 0), 4321);

  std::filesystem::remove(blocker);
  // With a real folder in place the same store can write. The log still holding one line shows
  // that the second Save met no trouble.
  std::filesystem::create_directories(blocker + "/data");
  DataCentre::Save();
  EXPECT_EQ(log.lines().size(), 1u);
  restart();
  DataCentre::Load();
  EXPECT_EQ(DataCentre::Coins, 4321);
}

TEST_F(DataCentreTest, VolumesSurviveExactly) {
  // Values such as 0.1 and 0.3 have no exact binary form, so the text in the file needs enough
  // digits to give back the very same float. The comparison allows no tolerance.
  for (float v : {0.0f, 0.1f, 0.3f, 0.33333334f, 0.99f, 1.0f}) {
    DataCentre::MUSIC = v;
    // Gives a second value to test in the same round and, for most of them, a different one from
    // MUSIC, so the two volumes can't be mixed up unseen.
    DataCentre::SOUND = 1.0f - v;
    DataCentre::Save();
    restart();
    DataCentre::Load();
    EXPECT_EQ(DataCentre::MUSIC, v);
    EXPECT_EQ(DataCentre::SOUND, 1.0f - v);
  }
}

TEST_F(DataCentreTest, ArrayVariantsOfEveryElementType) {
  std::array<float, 3> volumes = {0.5f, 0.25f, 0.125f};
  std::array<std::string, 2> names = {"a:b", "c;d"};
  std::array<bool, 2> flags = {true, false};
  // A negative number and the largest int, to try the sign and the full width.
  std::array<std::int32_t, 2> counts = {-3, INT32_MAX};
  DataCentre::SaveArray(volumes, "Vol");
  DataCentre::SaveArray(names, "Name");
  DataCentre::SaveArray(flags, "Flag");
  DataCentre::SaveArray(counts, "Count");
  FastStore& store = FastStore::shared();
  EXPECT_EQ(store.getFloat("Vol2", 0.0f), 0.125f);
  EXPECT_EQ(store.getString("Name1", ""), "c;d");
  EXPECT_TRUE(store.getBool("Flag0", false));
  EXPECT_EQ(store.getInt("Count1", 0), INT32_MAX);
  // SaveArray puts the entries in the shared store; the flush writes them out, so they are still
  // there after the restart.
  ASSERT_TRUE(store.flush());
  restart();

  // These arrays are mostly longer than the saved ones and start with other values. LoadArray must
  // fill the elements that have an entry and leave the extra ones alone, such as the 9 at the end
  // of v4.
  std::array<float, 4> v4 = {9, 9, 9, 9};
  std::array<std::string, 2> n2 = {"x", "y"};
  std::array<bool, 3> f3 = {false, true, true};
  std::array<std::int32_t, 3> c3 = {7, 7, 7};
  DataCentre::LoadArray(v4, "Vol");
  DataCentre::LoadArray(n2, "Name");
  DataCentre::LoadArray(f3, "Flag");
  DataCentre::LoadArray(c3, "Count");
  EXPECT_EQ(v4, (std::array<float, 4>{0.5f, 0.25f, 0.125f, 9}));  // no entry: kept
  EXPECT_EQ(n2, names);
  // The last flag keeps its starting true, as nothing was saved under Flag2.
  EXPECT_EQ(f3, (std::array<bool, 3>{true, false, true}));
  EXPECT_EQ(c3, (std::array<std::int32_t, 3>{-3, INT32_MAX, 7}));
}

// Runs the same sums through the coin and bird helpers and through SaturatingAdd directly,
// checking both the returned total and the field it was stored in.
TEST_F(DataCentreTest, AdditionsSaturateInsteadOfWrapping) {
  struct Case {
    std::int32_t start, amount, want;
  };
  // A total past either limit stops there: INT32_MAX - 5 plus 10 gives INT32_MAX. The last case
  // joins both extremes and fits, 2147483647 - 2147483648 = -1, so it must not be clamped.
  const Case cases[] = {
      {1000, 250, 1250},
      {5, -3, 2},
      {INT32_MAX - 5, 10, INT32_MAX},
      {INT32_MAX, INT32_MAX, INT32_MAX},
      {INT32_MIN + 5, -10, INT32_MIN},
      {INT32_MIN, INT32_MIN, INT32_MIN},
      {INT32_MAX, INT32_MIN, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " + " << c.amount);
    // Set afresh for each case, since the addition changes the field in place.
    DataCentre::Coins = c.start;
    EXPECT_EQ(DataCentre::AddCoins(c.amount), c.want);
    EXPECT_EQ(DataCentre::Coins, c.want);
    DataCentre::BirdHunted = c.start;
    EXPECT_EQ(DataCentre::AddBirdHunted(c.amount), c.want);
    EXPECT_EQ(DataCentre::BirdHunted, c.want);
    DataCentre::AdsIncrement50000 = c.start;
    EXPECT_EQ(DataCentre::SaturatingAdd(DataCentre::AdsIncrement50000, c.amount), c.want);
    EXPECT_EQ(DataCentre::AdsIncrement50000, c.want);
  }
}

}  // namespace
}  // namespace sky
