#pragma once
// The bird line's game state: one static record every scene reads and writes directly, kept on
// the device through the fast preference store (Load/Save).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sky {

class FastStore;

class DataCentre {
 public:
  // Level index (0-9) of the level to hunt or just hunted.
  static inline std::int32_t CurrentLevel = 0;
  static inline std::int32_t SelectedWeaponMenu = 0;
  static inline std::int32_t headShots = 0;
  static inline std::int32_t OneTimeTotalCoins = 1;
  static inline std::int32_t OneTimePopupCoins = 1;
  static inline std::int32_t MAX_LIVES = 5;
  // The player's coin balance.
  static inline std::int32_t Coins = 1000;
  // The score: quarry killed over all hunts.
  static inline std::int32_t BirdHunted = 0;
  static inline std::int32_t totalGrenades = 0;

  // Bird unlock tables by environment: entry s-1 open when bird id s is.
  static inline std::array<bool, 7> UnlockBirdEnvironment1 = {true};
  static inline std::array<bool, 7> UnlockBirdEnvironment2 = {true};
  static inline std::array<bool, 7> UnlockBirdEnvironment3 = {true};

  // Level unlock tables by bird and environment: entry l open when level index l is.
  static inline std::array<bool, 10> UnlockCrowBird_Environment01 = {true};
  static inline std::array<bool, 10> UnlockDuckBird_Environment01 = {true};
  static inline std::array<bool, 10> UnlockEagleBird_Environment01 = {true};
  static inline std::array<bool, 10> UnlockPigeonBird_Environment01 = {true};
  static inline std::array<bool, 10> UnlockSeagulBird_Environment01 = {true};
  static inline std::array<bool, 10> UnlockOwlBird_Environment01 = {true};
  static inline std::array<bool, 10> UnlockSparrowBird_Environment01 = {true};
  static inline std::array<bool, 10> UnlockCrowBird_Environment02 = {true};
  static inline std::array<bool, 10> UnlockDuckBird_Environment02 = {true};
  static inline std::array<bool, 10> UnlockEagleBird_Environment02 = {true};
  static inline std::array<bool, 10> UnlockPigeonBird_Environment02 = {true};
  static inline std::array<bool, 10> UnlockSeagulBird_Environment02 = {true};
  static inline std::array<bool, 10> UnlockOwlBird_Environment02 = {true};
  static inline std::array<bool, 10> UnlockSparrowBird_Environment02 = {true};
  static inline std::array<bool, 10> UnlockCrowBird_Environment03 = {true};
  static inline std::array<bool, 10> UnlockDuckBird_Environment03 = {true};
  static inline std::array<bool, 10> UnlockEagleBird_Environment03 = {true};
  static inline std::array<bool, 10> UnlockPigeonBird_Environment03 = {true};
  static inline std::array<bool, 10> UnlockSeagulBird_Environment03 = {true};
  static inline std::array<bool, 10> UnlockOwlBird_Environment03 = {true};
  static inline std::array<bool, 10> UnlockSparrowBird_Environment03 = {true};

  // Coins paid for a completed level, and the bonus on top, by level index.
  static inline std::array<std::int32_t, 10> LevelCompleteCash = {100, 120, 120, 250, 150, 200, 220, 300, 200, 250};
  static inline std::array<std::int32_t, 10> LevelCompleteBonus = {30, 40, 50, 70, 60, 70, 70, 80, 70, 80};
  // Environment unlock table: entry n-1 open when environment n is.
  static inline std::array<bool, 3> UnlockEnvironment = {true};
  static inline std::array<bool, 7> UnlockBird = {true};
  static inline std::array<std::int32_t, 10> totalGameTime = {60, 80, 100, 120, 130, 150, 160, 180, 200, 220};
  static inline std::array<std::int32_t, 10> totalLevelsZomies = {2, 5, 7, 15, 22, 26, 33, 39, 40, 45};

  // Music and sound-effect volumes, 0 to 1.
  static inline float MUSIC = 1.0f;
  static inline float SOUND = 1.0f;
  static inline bool AUTOFIRING = true;
  static inline bool CutSceneShown = false;
  // True until the first daily reward is collected.
  static inline bool FirstTimeReward = true;

  // Choices of this run (never stored): environment 1-3 and bird id 1-7 per environment; 0 none.
  static inline std::int32_t EnvID = 0;
  static inline std::int32_t BirdID_Env01 = 0;
  static inline std::int32_t BirdID_Env02 = 0;
  static inline std::int32_t BirdID_Env03 = 0;

  // Moment of the last daily reward, as the clock's packed date-time in decimal.
  static inline std::string LastDateAd1;
  static inline bool backButtonDisable = false;

  // Weapons owned (1) by index: primary 0 SMG, 1 AK47, 2 M4, 3 Sniper; secondary 0 Pistol, 1 Shotgun.
  static inline std::array<std::int32_t, 4> UnlockPrimaryWeapon = {0, 0, 0, 0};
  static inline std::array<std::int32_t, 2> UnlockedSecondaryWeapon = {1, 0};
  static inline std::array<std::int32_t, 2> UnlockedGrenadeWeapon = {0, 0};
  // Shop prices in coins.
  static inline std::array<std::int32_t, 4> PrimaryWeaponPrice = {2000, 10000, 25000, 50000};
  static inline std::array<std::int32_t, 2> SecondaryWeaponPrice = {0, 30000};
  static inline std::array<std::int32_t, 2> GrenadeWeaponPrice = {5000, 10000};
  // Possible daily reward amounts: 200 to 2000 in steps of 100.
  static inline std::array<std::int32_t, 19> DailyRewardArray = {
      200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000};
  // Weapon index shown in each section of the shop.
  static inline std::int32_t PrimarySelectionState = 0;
  static inline std::int32_t SecondarySelectionState = 0;
  static inline std::int32_t GrenadeSelectionState = 0;
  // Weapons equipped (1) by index.
  static inline std::array<std::int32_t, 4> PrimaryEquiped = {0, 0, 0, 0};
  static inline std::array<std::int32_t, 2> SecondaryEquiped = {1, 0};
  static inline bool isSMGPurchased = false;
  // Rewarded videos counted toward each free-cash offer.
  static inline std::int32_t AdsIncrement2000 = 0;
  static inline std::int32_t AdsIncrement5000 = 0;
  static inline std::int32_t AdsIncrement15000 = 0;
  static inline std::int32_t AdsIncrement50000 = 0;

  // Number of entries Load and Save move between the record and the store.
  static constexpr int kStoredEntries = 262;

  // Reads every stored field from the game's store, keeping its value where there is no entry.
  static void Load();
  // Writes every stored field to the game's store and writes its file.
  static void Save();
  // The same two, against a given store (Save does not flush it): the save tool and benchmarks.
  static void LoadFrom(const FastStore& store);
  static void SaveTo(FastStore& store);

  // Reads entry tag+i of the game's store into element i, keeping it where there is no entry.
  static void LoadArray(std::span<bool> array, std::string_view tag);
  static void LoadArray(std::span<std::int32_t> array, std::string_view tag);
  static void LoadArray(std::span<float> array, std::string_view tag);
  static void LoadArray(std::span<std::string> array, std::string_view tag);
  // Writes element i under tag+i into the game's store.
  static void SaveArray(std::span<const bool> array, std::string_view tag);
  static void SaveArray(std::span<const std::int32_t> array, std::string_view tag);
  static void SaveArray(std::span<const float> array, std::string_view tag);
  static void SaveArray(std::span<const std::string> array, std::string_view tag);

  // Puts every field back to what a new process starts with.
  static void ResetToDefaults();

  // field += amount, held at the int range instead of wrapping; returns the new value.
  static std::int32_t SaturatingAdd(std::int32_t& field, std::int32_t amount);
  // Coins += amount, held at the int range.
  static std::int32_t AddCoins(std::int32_t amount);
  // BirdHunted += amount, held at the int range.
  static std::int32_t AddBirdHunted(std::int32_t amount);
};

}  // namespace sky
