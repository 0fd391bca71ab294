#include "state/DataCentre.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "platform/store/FastStore.h"

namespace sky {
namespace {

// Builds "tag" + i on the stack: Load and Save run on every kill and screen change.
class IndexedKey {
 public:
  explicit IndexedKey(std::string_view tag) : tag_(tag), fits_(tag.size() + kMaxDigits <= sizeof buf_) {
    if (fits_ && !tag.empty()) std::memcpy(buf_, tag.data(), tag.size());
  }
  std::string_view at(std::size_t i) {
    if (fits_) {
      const char* end = std::to_chars(buf_ + tag_.size(), buf_ + sizeof buf_, i).ptr;
      return {buf_, static_cast<std::size_t>(end - buf_)};
    }
    long_.assign(tag_);
    long_.append(std::to_string(i));
    return long_;
  }

 private:
  static constexpr std::size_t kMaxDigits = 20;
  std::string_view tag_;
  bool fits_;
  char buf_[96];
  std::string long_;
};

std::int32_t read(const FastStore& s, std::string_view key, std::int32_t def) { return s.getInt(key, def); }
bool read(const FastStore& s, std::string_view key, bool def) { return s.getBool(key, def); }
float read(const FastStore& s, std::string_view key, float def) { return s.getFloat(key, def); }
std::string read(const FastStore& s, std::string_view key, const std::string& def) { return s.getString(key, def); }

void write(FastStore& s, std::string_view key, std::int32_t v) { s.setInt(key, v); }
void write(FastStore& s, std::string_view key, bool v) { s.setBool(key, v); }
void write(FastStore& s, std::string_view key, float v) { s.setFloat(key, v); }
void write(FastStore& s, std::string_view key, const std::string& v) { s.setString(key, v); }

template <class T>
void loadArray(const FastStore& store, std::span<T> array, std::string_view tag) {
  IndexedKey key(tag);
  for (std::size_t i = 0; i < array.size(); ++i) array[i] = read(store, key.at(i), array[i]);
}

template <class T>
void saveArray(FastStore& store, std::span<const T> array, std::string_view tag) {
  IndexedKey key(tag);
  for (std::size_t i = 0; i < array.size(); ++i) write(store, key.at(i), array[i]);
}

// The stored arrays in store order; each key family is spelled as its field's name.
template <class Fn>
void forEachStoredArray(Fn&& fn) {
#define SKY_STORED_ARRAY(field) fn(std::span<decltype(DataCentre::field)::value_type>(DataCentre::field), #field)
  SKY_STORED_ARRAY(UnlockBirdEnvironment1);
  SKY_STORED_ARRAY(UnlockBirdEnvironment2);
  SKY_STORED_ARRAY(UnlockBirdEnvironment3);
  SKY_STORED_ARRAY(UnlockCrowBird_Environment01);
  SKY_STORED_ARRAY(UnlockDuckBird_Environment01);
  SKY_STORED_ARRAY(UnlockEagleBird_Environment01);
  SKY_STORED_ARRAY(UnlockPigeonBird_Environment01);
  SKY_STORED_ARRAY(UnlockSeagulBird_Environment01);
  SKY_STORED_ARRAY(UnlockOwlBird_Environment01);
  SKY_STORED_ARRAY(UnlockSparrowBird_Environment01);
  SKY_STORED_ARRAY(UnlockCrowBird_Environment02);
  SKY_STORED_ARRAY(UnlockDuckBird_Environment02);
  SKY_STORED_ARRAY(UnlockEagleBird_Environment02);
  SKY_STORED_ARRAY(UnlockPigeonBird_Environment02);
  SKY_STORED_ARRAY(UnlockSeagulBird_Environment02);
  SKY_STORED_ARRAY(UnlockOwlBird_Environment02);
  SKY_STORED_ARRAY(UnlockSparrowBird_Environment02);
  SKY_STORED_ARRAY(UnlockCrowBird_Environment03);
  SKY_STORED_ARRAY(UnlockDuckBird_Environment03);
  SKY_STORED_ARRAY(UnlockEagleBird_Environment03);
  SKY_STORED_ARRAY(UnlockPigeonBird_Environment03);
  SKY_STORED_ARRAY(UnlockSeagulBird_Environment03);
  SKY_STORED_ARRAY(UnlockOwlBird_Environment03);
  SKY_STORED_ARRAY(UnlockSparrowBird_Environment03);
  SKY_STORED_ARRAY(UnlockEnvironment);
  SKY_STORED_ARRAY(UnlockedSecondaryWeapon);
  SKY_STORED_ARRAY(UnlockPrimaryWeapon);
  SKY_STORED_ARRAY(PrimaryEquiped);
  SKY_STORED_ARRAY(SecondaryEquiped);
#undef SKY_STORED_ARRAY
}

#define SKY_LOAD(field) DataCentre::field = read(store, #field, DataCentre::field)
#define SKY_SAVE(field) write(store, #field, DataCentre::field)

}  // namespace

void DataCentre::LoadFrom(const FastStore& store) {
  SKY_LOAD(Coins);
  SKY_LOAD(BirdHunted);
  SKY_LOAD(isSMGPurchased);
  SKY_LOAD(MUSIC);
  SKY_LOAD(SOUND);
  SKY_LOAD(AUTOFIRING);
  SKY_LOAD(OneTimePopupCoins);
  SKY_LOAD(OneTimeTotalCoins);
  SKY_LOAD(CutSceneShown);
  SKY_LOAD(FirstTimeReward);
  SKY_LOAD(CurrentLevel);
  SKY_LOAD(LastDateAd1);
  SKY_LOAD(AdsIncrement2000);
  SKY_LOAD(AdsIncrement5000);
  SKY_LOAD(AdsIncrement15000);
  SKY_LOAD(AdsIncrement50000);
  forEachStoredArray([&](auto array, std::string_view tag) { loadArray(store, array, tag); });
}

void DataCentre::SaveTo(FastStore& store) {
  SKY_SAVE(Coins);
  SKY_SAVE(BirdHunted);
  SKY_SAVE(isSMGPurchased);
  SKY_SAVE(MUSIC);
  SKY_SAVE(SOUND);
  SKY_SAVE(AUTOFIRING);
  SKY_SAVE(OneTimePopupCoins);
  SKY_SAVE(OneTimeTotalCoins);
  SKY_SAVE(CutSceneShown);
  SKY_SAVE(FirstTimeReward);
  SKY_SAVE(CurrentLevel);
  SKY_SAVE(LastDateAd1);
  forEachStoredArray([&](auto array, std::string_view tag) {
    saveArray(store, std::span<const typename decltype(array)::value_type>(array), tag);
  });
  // The offer counters come last when saving (first when loading); files keep this order.
  SKY_SAVE(AdsIncrement2000);
  SKY_SAVE(AdsIncrement5000);
  SKY_SAVE(AdsIncrement15000);
  SKY_SAVE(AdsIncrement50000);
}

#undef SKY_LOAD
#undef SKY_SAVE

void DataCentre::Load() { LoadFrom(FastStore::shared()); }

void DataCentre::Save() {
  FastStore& store = FastStore::shared();
  SaveTo(store);
  store.flush();
}

void DataCentre::LoadArray(std::span<bool> array, std::string_view tag) { loadArray(FastStore::shared(), array, tag); }
void DataCentre::LoadArray(std::span<std::int32_t> array, std::string_view tag) {
  loadArray(FastStore::shared(), array, tag);
}
void DataCentre::LoadArray(std::span<float> array, std::string_view tag) { loadArray(FastStore::shared(), array, tag); }
void DataCentre::LoadArray(std::span<std::string> array, std::string_view tag) {
  loadArray(FastStore::shared(), array, tag);
}
void DataCentre::SaveArray(std::span<const bool> array, std::string_view tag) {
  saveArray(FastStore::shared(), array, tag);
}
void DataCentre::SaveArray(std::span<const std::int32_t> array, std::string_view tag) {
  saveArray(FastStore::shared(), array, tag);
}
void DataCentre::SaveArray(std::span<const float> array, std::string_view tag) {
  saveArray(FastStore::shared(), array, tag);
}
void DataCentre::SaveArray(std::span<const std::string> array, std::string_view tag) {
  saveArray(FastStore::shared(), array, tag);
}

void DataCentre::ResetToDefaults() {
  // Keep in step with the initialisers in DataCentre.h (a test compares the two).
  constexpr std::array<bool, 7> kFirstBird = {true};
  constexpr std::array<bool, 10> kFirstLevel = {true};
  CurrentLevel = 0;
  SelectedWeaponMenu = 0;
  headShots = 0;
  OneTimeTotalCoins = 1;
  OneTimePopupCoins = 1;
  MAX_LIVES = 5;
  Coins = 1000;
  BirdHunted = 0;
  totalGrenades = 0;
  UnlockBirdEnvironment1 = kFirstBird;
  UnlockBirdEnvironment2 = kFirstBird;
  UnlockBirdEnvironment3 = kFirstBird;
  for (auto* levels :
       {&UnlockCrowBird_Environment01,    &UnlockDuckBird_Environment01,    &UnlockEagleBird_Environment01,
        &UnlockPigeonBird_Environment01,  &UnlockSeagulBird_Environment01,  &UnlockOwlBird_Environment01,
        &UnlockSparrowBird_Environment01, &UnlockCrowBird_Environment02,    &UnlockDuckBird_Environment02,
        &UnlockEagleBird_Environment02,   &UnlockPigeonBird_Environment02,  &UnlockSeagulBird_Environment02,
        &UnlockOwlBird_Environment02,     &UnlockSparrowBird_Environment02, &UnlockCrowBird_Environment03,
        &UnlockDuckBird_Environment03,    &UnlockEagleBird_Environment03,   &UnlockPigeonBird_Environment03,
        &UnlockSeagulBird_Environment03,  &UnlockOwlBird_Environment03,     &UnlockSparrowBird_Environment03})
    *levels = kFirstLevel;
  LevelCompleteCash = {100, 120, 120, 250, 150, 200, 220, 300, 200, 250};
  LevelCompleteBonus = {30, 40, 50, 70, 60, 70, 70, 80, 70, 80};
  UnlockEnvironment = {true};
  UnlockBird = kFirstBird;
  totalGameTime = {60, 80, 100, 120, 130, 150, 160, 180, 200, 220};
  totalLevelsZomies = {2, 5, 7, 15, 22, 26, 33, 39, 40, 45};
  MUSIC = 1.0f;
  SOUND = 1.0f;
  AUTOFIRING = true;
  CutSceneShown = false;
  FirstTimeReward = true;
  EnvID = 0;
  BirdID_Env01 = 0;
  BirdID_Env02 = 0;
  BirdID_Env03 = 0;
  LastDateAd1.clear();
  backButtonDisable = false;
  UnlockPrimaryWeapon = {0, 0, 0, 0};
  UnlockedSecondaryWeapon = {1, 0};
  UnlockedGrenadeWeapon = {0, 0};
  PrimaryWeaponPrice = {2000, 10000, 25000, 50000};
  SecondaryWeaponPrice = {0, 30000};
  GrenadeWeaponPrice = {5000, 10000};
  for (std::size_t i = 0; i < DailyRewardArray.size(); ++i)
    DailyRewardArray[i] = static_cast<std::int32_t>(200 + 100 * i);
  PrimarySelectionState = 0;
  SecondarySelectionState = 0;
  GrenadeSelectionState = 0;
  PrimaryEquiped = {0, 0, 0, 0};
  SecondaryEquiped = {1, 0};
  isSMGPurchased = false;
  AdsIncrement2000 = 0;
  AdsIncrement5000 = 0;
  AdsIncrement15000 = 0;
  AdsIncrement50000 = 0;
}

std::int32_t DataCentre::SaturatingAdd(std::int32_t& field, std::int32_t amount) {
  const std::int64_t sum = static_cast<std::int64_t>(field) + amount;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  field = static_cast<std::int32_t>(sum > kMax ? kMax : sum < kMin ? kMin : sum);
  return field;
}

std::int32_t DataCentre::AddCoins(std::int32_t amount) { return SaturatingAdd(Coins, amount); }

std::int32_t DataCentre::AddBirdHunted(std::int32_t amount) { return SaturatingAdd(BirdHunted, amount); }

}  // namespace sky
