#pragma once
// The classic line's progress, kept in the engine preference store under these keys. This is the
// one list of their names and of the value a missing key reads as; screens read a key at the
// moment they need it and write it at the player's action (no cache).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sky::classic {

struct KeyInfo {
  std::string_view name;
  std::int32_t missing;  // what a never-written key reads as
  std::string_view meaning;
};

// Fixed keys (the completion keys are built by completionKey()).
inline constexpr std::string_view kLevelD = "LevelD";
inline constexpr std::string_view kLevelN = "LevelN";
inline constexpr std::string_view kEnvoirnment = "Envoirnment";
inline constexpr std::string_view kIndex = "index";
inline constexpr std::string_view kLevel = "Level";
inline constexpr std::string_view kRestart = "Restart";
inline constexpr std::string_view kMusic = "Music";
inline constexpr std::string_view kSound = "Sound";
inline constexpr std::string_view kGunWindowInt = "GunWindowInt";
inline constexpr std::string_view kCurrentWeapon = "CurrentWeapon";

inline constexpr std::array<KeyInfo, 21> kKeys{{
    {"LevelD", 0, "day level last chosen, 1 to 24 (0: none)"},
    {"LevelN", 0, "night level last chosen, 1 to 24 (0: none)"},
    {"Envoirnment", 0, "1 day, 0 night"},
    {"index", 0, "animal: 0 stag, 1 fox, 2 bear, 3 wolf"},
    {"Level", 0, "six-level flow: 1 to 6 day, 7 to 12 night"},
    {"Music", 0, "1 music muted, 0 on"},
    {"Sound", 0, "1 effects off, 0 on"},
    {"GunWindowInt", 0, "gun window last shown, 0 to 3"},
    {"CurrentWeapon", 0, "gun slot to hunt with, 0 to 3 (the bird shop writes its tab here too)"},
    {"GunPurchased1", 0, "0: gun 1 owned (never written)"},
    {"GunPurchased2", 0, "1: gun 2 bought"},
    {"GunPurchased3", 0, "1: gun 3 bought"},
    {"GunPurchased4", 0, "1: gun 4 bought"},
    {"Gun1Bullet", 0, "magazine upgrade of gun 1, 0 to 5"},
    {"Gun2Bullet", 0, "magazine upgrade of gun 2, 0 to 5"},
    {"Gun3Bullet", 0, "magazine upgrade of gun 3, 0 to 5"},
    {"Gun4Bullet", 0, "magazine upgrade of gun 4, 0 to 5"},
    {"Gun1Damage", 0, "damage upgrade of gun 1, 0 to 5"},
    {"Gun2Damage", 0, "damage upgrade of gun 2, 0 to 5"},
    {"Gun3Damage", 0, "damage upgrade of gun 3, 0 to 5"},
    {"Gun4Damage", 0, "damage upgrade of gun 4, 0 to 5"},
}};
// "Restart" is the one string key: the scene the six-level end screen restarts (empty: none).

inline constexpr int kAnimals = 4;
inline constexpr int kLevels = 24;
inline constexpr int kMaxUpgrade = 5;
inline constexpr int kDay = 1;
inline constexpr int kNight = 0;

// The int under `key` (missing: 0) and a write of it.
std::int32_t readInt(std::string_view key);
void writeInt(std::string_view key, std::int32_t value);
std::string readString(std::string_view key);
void writeString(std::string_view key, std::string_view value);

// "Animal2NightL5": the completion key of an animal (0 to 3), day or night, level.
std::string completionKey(int animal, bool day, int level);
bool completed(int animal, bool day, int level);
// The gun keys of gun 1 to 4 ("GunPurchased2", "Gun3Bullet", "Gun4Damage").
std::string purchaseKey(int gun);
std::string bulletKey(int gun);
std::string damageKey(int gun);
// Whether gun 1 to 4 is owned (gun 1 while its key reads 0, the others once bought).
bool ownsGun(int gun);
// The stored upgrade level of a key, or 0 for a hand-edited value outside 0 to 5.
int upgradeLevel(std::string_view key);
// Day is chosen ("Envoirnment" reads 1).
bool dayChosen();
// The stored level of the chosen time of day; outside 1 to 24 (nothing stored) counts as 1.
int chosenLevel();
// The chosen animal, 0 to 3, or -1 for a value outside.
int chosenAnimal();

}  // namespace sky::classic

namespace sky::classic {
// The gun slot (0 to 3) to hunt with: "CurrentWeapon" when it names an owned gun, else the rifle
// slot 0 (the bird shop keeps its tab number under the same key).
int huntingSlot();
}  // namespace sky::classic
