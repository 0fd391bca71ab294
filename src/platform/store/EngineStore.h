#pragma once
// The engine preference store: int and string values by key, kept in "prefs.json" in the data
// folder. Every change is written at once, so progress survives the app being killed.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/device/DataDir.h"

namespace sky {

class EngineStore {
 public:
  static constexpr std::string_view kFileName = "prefs.json";
  static constexpr std::string_view kDamagedSuffix = kDamagedFileSuffix;

  // A store backed by the file at `path`, read now (a missing file is an empty store).
  explicit EngineStore(std::string path);
  EngineStore(const EngineStore&) = delete;
  EngineStore& operator=(const EngineStore&) = delete;

  // The game's store, "prefs.json" in DataDir::get(), read from its file on first use.
  static EngineStore& shared();
  // Drops the game's store; the next shared() reads the file again (a restart, in tests).
  static void resetShared();

  // The int under `key`, else `def` (absent, or holding a string).
  std::int32_t getInt(std::string_view key, std::int32_t def = 0) const;
  // The string under `key`, else `def` (absent, or holding an int).
  std::string getString(std::string_view key, std::string_view def = {}) const;
  // Whether the key holds a value of either kind.
  bool hasKey(std::string_view key) const;

  // Stores the value (replacing one of the other kind) and writes the file.
  void setInt(std::string_view key, std::int32_t value);
  void setString(std::string_view key, std::string_view value);
  // Removes the key, if present, and writes the file.
  void deleteKey(std::string_view key);

  // Writes the file if a change has not reached it yet (a failed write is retried here and on
  // every later change). Returns whether the file matches memory.
  bool flush();
  const std::string& path() const { return path_; }

 private:
  using Value = std::variant<std::int32_t, std::string>;

  void load();
  void keepDamagedCopy();

  std::string path_;
  std::map<std::string, Value, std::less<>> values_;
  bool changed_ = false;
  DamagedCopy damaged_;
};

}  // namespace sky
