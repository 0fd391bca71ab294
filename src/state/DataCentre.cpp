/*
 * Moves the static game record to and from the preference store, and offers clamped arithmetic and
 * numbered lookups on it. The field list in the header is expanded here into one table whose rows
 * hold a name, a storage kind, a span over the live field and a reset function. Loading, saving
 * and resetting all walk that table, so a field added to the list is covered by all three. The
 * element type held in a row's variant selects the matching store call.
 */
#include "state/DataCentre.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/store/FastStore.h"

namespace sky {
namespace {

// Builds "tag" + i on the stack: Load and Save run on every kill and screen change.
class IndexedKey {
 public:
  // The tag is copied once and must outlive this object, which keeps only a view of it. With 20
  // digits reserved, enough for any 64-bit index, tags of up to 76 characters fit the 96-byte
  // buffer; longer ones use the string.
  explicit IndexedKey(std::string_view tag) : tag_(tag), fits_(tag.size() + kMaxDigits <= sizeof buf_) {
    if (fits_ && !tag.empty()) std::memcpy(buf_, tag.data(), tag.size());
  }
  // The view points into this object and holds only until the next call, which overwrites the
  // digits. Tag "UnlockEnvironment" with index 2 gives "UnlockEnvironment2".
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

// These overloads let the templates below pick the store call from the element type. The default
// comes back when the key has no entry.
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
  // The current element serves as the default, so a missing entry leaves it unchanged.
  for (std::size_t i = 0; i < array.size(); ++i) array[i] = read(store, key.at(i), array[i]);
}

template <class T>
void saveArray(FastStore& store, std::span<const T> array, std::string_view tag) {
  IndexedKey key(tag);
  for (std::size_t i = 0; i < array.size(); ++i) write(store, key.at(i), array[i]);
}

// A volume outside 0..1 (a hand-edited or damaged file) is held to the range; a value that is
// not a number at all keeps the field as it was, as a missing entry would.
float heldVolume(float read, float current) {
  // Must precede the clamp: comparisons with NaN are false, so clamp would pass it through.
  if (std::isnan(read)) return current;
  return std::clamp(read, 0.0f, 1.0f);
}

template <class T>
std::span<T> elementsOf(T& scalar) {
  // A scalar becomes a span of one, so scalars and arrays fit the same kind of row.
  return std::span<T>(&scalar, 1);
}
template <class T, std::size_t N>
std::span<T> elementsOf(std::array<T, N>& array) {
  return std::span<T>(array);
}
template <class T>
constexpr bool isArray(const T&) {
  return false;
}
template <class T, std::size_t N>
constexpr bool isArray(const std::array<T, N>&) {
  return true;
}

// The default is taken as variadic arguments because the preprocessor splits a braced list such as
// {1, 0} at its comma. The reset lambda captures nothing and so converts to the plain function
// pointer in Field.
#define SKY_DATACENTRE_ROW(kept, type, name, ...)                                                           \
  DataCentre::Field{#name, DataCentre::Kept::kept, isArray(DataCentre::name), elementsOf(DataCentre::name), \
                    [] { DataCentre::name = decltype(DataCentre::name) __VA_ARGS__; }},

// Built on first use. The spans point at the static fields themselves, so rows show current values
// and never need rebuilding.
const std::vector<DataCentre::Field>& table() {
  static const std::vector<DataCentre::Field> rows = {SKY_DATACENTRE_FIELDS(SKY_DATACENTRE_ROW)};
  return rows;
}

#undef SKY_DATACENTRE_ROW

template <class T>
void loadField(const FastStore& store, const DataCentre::Field& field, std::span<T> values) {
  if (!field.array) {
    values[0] = read(store, field.name, values[0]);
    return;
  }
  loadArray(store, values, field.name);
}

// Chosen over the template for floats, since a non-template overload wins on an equal match. Only
// here is the Volume rule applied: a stored 1.7 loads as 1.0, while other floats load as they are.
void loadField(const FastStore& store, const DataCentre::Field& field, std::span<float> values) {
  IndexedKey key(field.name);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const float v = read(store, field.array ? key.at(i) : field.name, values[i]);
    values[i] = field.kept == DataCentre::Kept::Volume ? heldVolume(v, values[i]) : v;
  }
}

template <class T>
void saveField(FastStore& store, const DataCentre::Field& field, std::span<T> values) {
  if (!field.array) {
    write(store, field.name, values[0]);
    return;
  }
  // The const span is spelled out because template deduction would not convert a span of T by
  // itself.
  saveArray(store, std::span<const T>(values), field.name);
}

}  // namespace

std::span<const DataCentre::Field> DataCentre::Fields() { return table(); }

// Has to build the same keys as loading and saving do: "Coins" for a scalar,
// "UnlockPrimaryWeapon3" for element 3 of an array.
std::string DataCentre::KeyOf(const Field& field, std::size_t index) {
  std::string key(field.name);
  if (field.array) key += std::to_string(index);
  return key;
}

// Fields without an entry keep their present value, not their default, so loading over a used
// record can mix the two unless it is reset first.
void DataCentre::LoadFrom(const FastStore& store) {
  for (const Field& field : table())
    if (field.stored()) std::visit([&](auto values) { loadField(store, field, values); }, field.values);
}

void DataCentre::SaveTo(FastStore& store) {
  for (const Field& field : table())
    if (field.stored()) std::visit([&](auto values) { saveField(store, field, values); }, field.values);
}

void DataCentre::Load() { LoadFrom(FastStore::shared()); }

void DataCentre::Save() {
  FastStore& store = FastStore::shared();
  SaveTo(store);
  // One flush after all the writes, so the file is written once per save rather than per field.
  store.flush();
}

// The array calls use the game's store directly and skip the table, so no volume range is applied
// to floats.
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

// Covers the unstored fields too, but only in memory; the store keeps its old entries until the
// next save.
void DataCentre::ResetToDefaults() {
  for (const Field& field : table()) field.reset();
}

std::int32_t DataCentre::SaturatingAdd(std::int32_t& field, std::int32_t amount) {
  // Summed in 64 bits, where two 32-bit values cannot overflow. A balance of 2147483000 plus 1000
  // gives 2147484000, which is held at 2147483647.
  const std::int64_t sum = static_cast<std::int64_t>(field) + amount;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  field = static_cast<std::int32_t>(sum > kMax ? kMax : sum < kMin ? kMin : sum);
  return field;
}

std::int32_t DataCentre::AddCoins(std::int32_t amount) { return SaturatingAdd(Coins, amount); }

std::int32_t DataCentre::AddBirdHunted(std::int32_t amount) { return SaturatingAdd(BirdHunted, amount); }

DataCentre::Levels* DataCentre::LevelsOf(int env, int bird) {
  // Columns follow the bird ids, so their order must not change: environment 2 with bird 3 reads
  // row 1, column 2, the Eagle table of environment 02.
  static Levels* const table[3][7] = {
      {&UnlockCrowBird_Environment01, &UnlockDuckBird_Environment01, &UnlockEagleBird_Environment01,
       &UnlockPigeonBird_Environment01, &UnlockSeagulBird_Environment01, &UnlockOwlBird_Environment01,
       &UnlockSparrowBird_Environment01},
      {&UnlockCrowBird_Environment02, &UnlockDuckBird_Environment02, &UnlockEagleBird_Environment02,
       &UnlockPigeonBird_Environment02, &UnlockSeagulBird_Environment02, &UnlockOwlBird_Environment02,
       &UnlockSparrowBird_Environment02},
      {&UnlockCrowBird_Environment03, &UnlockDuckBird_Environment03, &UnlockEagleBird_Environment03,
       &UnlockPigeonBird_Environment03, &UnlockSeagulBird_Environment03, &UnlockOwlBird_Environment03,
       &UnlockSparrowBird_Environment03}};
  // Ids start at 1, so 0, meaning nothing chosen, yields null here instead of an index of -1.
  // Callers have to check for it.
  if (env < 1 || env > 3 || bird < 1 || bird > 7) return nullptr;
  return table[env - 1][bird - 1];
}

DataCentre::Birds* DataCentre::BirdsOf(int env) {
  static Birds* const table[3] = {&UnlockBirdEnvironment1, &UnlockBirdEnvironment2, &UnlockBirdEnvironment3};
  return env >= 1 && env <= 3 ? table[env - 1] : nullptr;
}

std::int32_t DataCentre::ChosenBird(int env) {
  switch (env) {
    case 1:
      return BirdID_Env01;
    case 2:
      return BirdID_Env02;
    case 3:
      return BirdID_Env03;
    // The same 0 that a valid environment gives while no bird is chosen, so callers cannot tell
    // the two apart.
    default:
      return 0;
  }
}

}  // namespace sky
