#pragma once
// The engine preference store: int and string values by key, kept in "prefs.json" in the data
// folder. Every change is written at once, so progress survives the app being killed.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/device/DataDir.h"

namespace sky {

class EngineStore {
 public:
  static constexpr std::string_view kFileName = "prefs.json";
  static constexpr std::string_view kDamagedSuffix = kDamagedFileSuffix;

  // What a file holds, for support checks.
  struct Report {
    std::string path;
    bool exists = false;    // false: no settings yet
    std::string readError;  // set when the file exists but could not be read
    std::string problem;    // what does not read (or is stored twice), empty when the file is sound
    std::size_t keys = 0;   // values that read
    bool sound() const { return readError.empty() && problem.empty(); }
  };

  // A store backed by the file at `path`, read now (a missing file is an empty store).
  explicit EngineStore(std::string path);
  EngineStore(const EngineStore&) = delete;
  EngineStore& operator=(const EngineStore&) = delete;

  // The game's store, "prefs.json" in DataDir::get(), read from its file on first use.
  static EngineStore& shared();
  // Drops the game's store; the next shared() reads the file again (a restart, in tests).
  static void resetShared();
  // Reads the file at `path` and says whether it is sound; logs nothing, writes nothing.
  static Report inspect(const std::string& path);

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
  struct Parsed;

  static Parsed parseText(const std::string& bytes);
  void load();
  void keepDamagedCopy();
  // A key of the file read as the other kind than it holds: the file is damaged.
  void noteWrongKind(std::string_view key, const char* holds, const char* wanted) const;

  std::string path_;
  std::map<std::string, Value, std::less<>> values_;
  // The text a flush writes for the values now.
  std::string serialize() const;

  // Keys as the file gave them, neither set nor found read as the other kind since.
  mutable std::set<std::string, std::less<>> fromFile_;
  bool changed_ = false;
  mutable DamagedCopy damaged_;
  // The file as read, until the first save replaces it (the copy kept of a file found damaged
  // only when a value is read as the other kind).
  mutable std::string fileBytes_;
};

}  // namespace sky
