#pragma once
// The bird line's game state: one static record every scene reads and writes directly, kept on
// the device through the fast preference store (Load/Save).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace sky {

class FastStore;

// Every field of the record, declared once: X(kept, type, name, default). `kept` is Stored (saved
// and loaded), Volume (stored, and held to 0..1 when read) or Unstored (starts from its default in
// every process). The name is also the key in a.bin; an array is stored as one entry per element,
// keyed name + index. Stored fields are listed in the order a save writes them (old saves keep
// this order, so new stored fields go at the end of the stored ones).
// clang-format off
#define SKY_DATACENTRE_FIELDS(X) \
  /* The player's coin balance, and the score: quarry killed over all hunts. */ \
  X(Stored, std::int32_t, Coins, {1000}) \
  X(Stored, std::int32_t, BirdHunted, {0}) \
  X(Stored, bool, isSMGPurchased, {false}) \
  /* Music and sound-effect volumes, 0 to 1. */ \
  X(Volume, float, MUSIC, {1.0f}) \
  X(Volume, float, SOUND, {1.0f}) \
  X(Stored, bool, AUTOFIRING, {true}) \
  X(Stored, std::int32_t, OneTimePopupCoins, {1}) \
  X(Stored, std::int32_t, OneTimeTotalCoins, {1}) \
  X(Stored, bool, CutSceneShown, {false}) \
  /* True until the first daily reward is collected. */ \
  X(Stored, bool, FirstTimeReward, {true}) \
  /* Level index (0-9) of the level to hunt or just hunted. */ \
  X(Stored, std::int32_t, CurrentLevel, {0}) \
  /* Moment of the last daily reward, as the clock's packed date-time in decimal. */ \
  X(Stored, std::string, LastDateAd1, {}) \
  /* Bird unlock tables by environment: entry s-1 open when bird id s is. */ \
  X(Stored, Birds, UnlockBirdEnvironment1, {true}) \
  X(Stored, Birds, UnlockBirdEnvironment2, {true}) \
  X(Stored, Birds, UnlockBirdEnvironment3, {true}) \
  /* Level unlock tables by bird and environment: entry l open when level index l is. */ \
  X(Stored, Levels, UnlockCrowBird_Environment01, {true}) \
  X(Stored, Levels, UnlockDuckBird_Environment01, {true}) \
  X(Stored, Levels, UnlockEagleBird_Environment01, {true}) \
  X(Stored, Levels, UnlockPigeonBird_Environment01, {true}) \
  X(Stored, Levels, UnlockSeagulBird_Environment01, {true}) \
  X(Stored, Levels, UnlockOwlBird_Environment01, {true}) \
  X(Stored, Levels, UnlockSparrowBird_Environment01, {true}) \
  X(Stored, Levels, UnlockCrowBird_Environment02, {true}) \
  X(Stored, Levels, UnlockDuckBird_Environment02, {true}) \
  X(Stored, Levels, UnlockEagleBird_Environment02, {true}) \
  X(Stored, Levels, UnlockPigeonBird_Environment02, {true}) \
  X(Stored, Levels, UnlockSeagulBird_Environment02, {true}) \
  X(Stored, Levels, UnlockOwlBird_Environment02, {true}) \
  X(Stored, Levels, UnlockSparrowBird_Environment02, {true}) \
  X(Stored, Levels, UnlockCrowBird_Environment03, {true}) \
  X(Stored, Levels, UnlockDuckBird_Environment03, {true}) \
  X(Stored, Levels, UnlockEagleBird_Environment03, {true}) \
  X(Stored, Levels, UnlockPigeonBird_Environment03, {true}) \
  X(Stored, Levels, UnlockSeagulBird_Environment03, {true}) \
  X(Stored, Levels, UnlockOwlBird_Environment03, {true}) \
  X(Stored, Levels, UnlockSparrowBird_Environment03, {true}) \
  /* Environment unlock table: entry n-1 open when environment n is. */ \
  X(Stored, Environments, UnlockEnvironment, {true}) \
  /* Weapons owned and equipped (1) by index: primary 0 SMG, 1 AK47, 2 M4, 3 Sniper; */ \
  /* secondary 0 Pistol, 1 Shotgun. */ \
  X(Stored, Secondaries, UnlockedSecondaryWeapon, {1, 0}) \
  X(Stored, Primaries, UnlockPrimaryWeapon, {0, 0, 0, 0}) \
  X(Stored, Primaries, PrimaryEquiped, {0, 0, 0, 0}) \
  X(Stored, Secondaries, SecondaryEquiped, {1, 0}) \
  /* Rewarded videos counted toward each free-cash offer. */ \
  X(Stored, std::int32_t, AdsIncrement2000, {0}) \
  X(Stored, std::int32_t, AdsIncrement5000, {0}) \
  X(Stored, std::int32_t, AdsIncrement15000, {0}) \
  X(Stored, std::int32_t, AdsIncrement50000, {0}) \
  X(Unstored, std::int32_t, SelectedWeaponMenu, {0}) \
  X(Unstored, std::int32_t, headShots, {0}) \
  X(Unstored, std::int32_t, MAX_LIVES, {5}) \
  X(Unstored, std::int32_t, totalGrenades, {0}) \
  /* Coins paid for a completed level, and the bonus on top, by level index. */ \
  X(Unstored, ByLevel, LevelCompleteCash, {100, 120, 120, 250, 150, 200, 220, 300, 200, 250}) \
  X(Unstored, ByLevel, LevelCompleteBonus, {30, 40, 50, 70, 60, 70, 70, 80, 70, 80}) \
  X(Unstored, Birds, UnlockBird, {true}) \
  X(Unstored, ByLevel, totalGameTime, {60, 80, 100, 120, 130, 150, 160, 180, 200, 220}) \
  X(Unstored, ByLevel, totalLevelsZomies, {2, 5, 7, 15, 22, 26, 33, 39, 40, 45}) \
  /* Choices of this run: environment 1-3 and bird id 1-7 per environment; 0 none. */ \
  X(Unstored, std::int32_t, EnvID, {0}) \
  X(Unstored, std::int32_t, BirdID_Env01, {0}) \
  X(Unstored, std::int32_t, BirdID_Env02, {0}) \
  X(Unstored, std::int32_t, BirdID_Env03, {0}) \
  X(Unstored, bool, backButtonDisable, {false}) \
  X(Unstored, Secondaries, UnlockedGrenadeWeapon, {0, 0}) \
  /* Shop prices in coins. */ \
  X(Unstored, Primaries, PrimaryWeaponPrice, {2000, 10000, 25000, 50000}) \
  X(Unstored, Secondaries, SecondaryWeaponPrice, {0, 30000}) \
  X(Unstored, Secondaries, GrenadeWeaponPrice, {5000, 10000}) \
  /* Possible daily reward amounts: 200 to 2000 in steps of 100. */ \
  X(Unstored, DailyRewards, DailyRewardArray, \
    {200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000}) \
  /* Weapon index shown in each section of the shop. */ \
  X(Unstored, std::int32_t, PrimarySelectionState, {0}) \
  X(Unstored, std::int32_t, SecondarySelectionState, {0}) \
  X(Unstored, std::int32_t, GrenadeSelectionState, {0})
// clang-format on

// Entries a field of type T takes in the store: one per element.
template <class T>
struct EntryCount {
  static constexpr int value = 1;
};
template <class T, std::size_t N>
struct EntryCount<std::array<T, N>> {
  static constexpr int value = static_cast<int>(N);
};

class DataCentre {
 public:
  using Birds = std::array<bool, 7>;
  using Levels = std::array<bool, 10>;
  using Environments = std::array<bool, 3>;
  using Primaries = std::array<std::int32_t, 4>;
  using Secondaries = std::array<std::int32_t, 2>;
  using ByLevel = std::array<std::int32_t, 10>;
  using DailyRewards = std::array<std::int32_t, 19>;

  // How the save treats a field (the first column of the table above).
  enum class Kept : std::uint8_t { Stored, Volume, Unstored };

#define SKY_DATACENTRE_DECLARE(kept, type, name, ...) static inline type name = type __VA_ARGS__;
  SKY_DATACENTRE_FIELDS(SKY_DATACENTRE_DECLARE)
#undef SKY_DATACENTRE_DECLARE

  // The unlock fields by place, for the screens and the hunt end that index them by number. Bird
  // ids 1-7 are Crow, Duck, Eagle, Pigeon, Seagul, Owl, Sparrow; environments are 1-3.
  // The level table of bird `bird` in environment `env`, or null outside those ranges.
  static Levels* LevelsOf(int env, int bird);
  // The bird table of environment `env`, or null outside 1-3.
  static Birds* BirdsOf(int env);
  // The bird id chosen for environment `env` (BirdID_Env0N), or 0 outside 1-3.
  static std::int32_t ChosenBird(int env);

  // One row of the table: the field's elements (one for a scalar) and how to reset it.
  struct Field {
    std::string_view name;
    Kept kept = Kept::Unstored;
    bool array = false;
    std::variant<std::span<std::int32_t>, std::span<bool>, std::span<float>, std::span<std::string>> values;
    void (*reset)() = nullptr;
    bool stored() const { return kept != Kept::Unstored; }
  };
  // Every field, in the order of the table (stored ones in file order).
  static std::span<const Field> Fields();
  // The store key of element `index` of `field` (the name itself for a scalar).
  static std::string KeyOf(const Field& field, std::size_t index);

  // Number of entries Load and Save move between the record and the store (262).
#define SKY_DATACENTRE_COUNT(kept, type, name, ...) +(Kept::kept == Kept::Unstored ? 0 : EntryCount<type>::value)
  static constexpr int kStoredEntries = 0 SKY_DATACENTRE_FIELDS(SKY_DATACENTRE_COUNT);
#undef SKY_DATACENTRE_COUNT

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
