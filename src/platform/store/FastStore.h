#pragma once
// The fast preference store: typed entries kept in memory and written as one text file, "a.bin",
// in the data folder. The bird line's whole game state lives here.
//
// File layout: entries joined by " ; "; each entry is key " : " value " : " type name, the type
// name one of "System.String", "System.Int32", "System.Boolean", "System.Single". Inside keys and
// values ":" is written "\:" and ";" is written "\;".
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/device/DataDir.h"

namespace sky {

class FastStore {
 public:
  static constexpr std::string_view kFileName = "a.bin";
  // Where a damaged file is kept (beside it) before a save replaces it.
  static constexpr std::string_view kDamagedSuffix = kDamagedFileSuffix;

  enum class Type : std::uint8_t { String, Int, Bool, Float, Unsupported };

  // One entry as the file spells it.
  struct Entry {
    std::size_t number = 0;  // place in the file, from 1
    std::string key;
    std::string typeName;
    std::string value;  // value text, escapes already turned back
  };
  // Something wrong in a file: which entry (1-based, in file order) and what.
  struct Problem {
    std::size_t entry = 0;
    std::string what;
  };
  // What a file holds, for support checks.
  struct Report {
    std::string path;
    bool exists = false;         // false: no save yet
    std::string readError;       // set when the file exists but could not be read
    std::vector<Entry> entries;  // every entry with three fields, readable or not
    std::vector<Problem> problems;
    bool sound() const { return readError.empty() && problems.empty(); }
  };

  // A store backed by the file at `path`, read now (a missing file is an empty store).
  explicit FastStore(std::string path);
  // A store that lives in memory only: flush never writes anything.
  FastStore();
  FastStore(const FastStore&) = delete;
  FastStore& operator=(const FastStore&) = delete;

  // The game's store, "a.bin" in DataDir::get(), read from its file on first use.
  static FastStore& shared();
  // Drops the game's store; the next shared() reads the file again (a restart, in tests).
  static void resetShared();
  // Reads the file at `path` and lists its entries and problems; logs nothing, writes nothing.
  static Report inspect(const std::string& path);
  // The same for the text of a file (its path left empty).
  static Report inspectText(std::string_view text);
  // A store in memory holding what the text of a file gives, read as a file would be (warnings
  // logged the same way); flush never writes anything.
  static std::unique_ptr<FastStore> parse(std::string_view text);

  // The stored value of that type under `key`, else `def` (absent key, or another type).
  std::int32_t getInt(std::string_view key, std::int32_t def) const;
  float getFloat(std::string_view key, float def) const;
  bool getBool(std::string_view key, bool def) const;
  std::string getString(std::string_view key, std::string_view def) const;
  // Whether any entry has this key.
  bool hasKey(std::string_view key) const;

  // Stores a value in memory and marks the store changed, even when the value is the same.
  void setInt(std::string_view key, std::int32_t value);
  void setFloat(std::string_view key, float value);
  void setBool(std::string_view key, bool value);
  void setString(std::string_view key, std::string_view value);

  // Writes the whole store to its file if anything was set since the last good flush. On failure
  // logs a warning naming the file, keeps every value and stays changed, so the next flush retries.
  // Returns whether the file now matches memory.
  bool flush();
  // Whether something was set since the last good flush.
  bool changed() const { return changed_; }

  // Every entry in file order (insertion order for new keys).
  std::vector<Entry> entries() const;
  std::size_t size() const { return slots_.size(); }
  // The file this store reads and writes; empty for a store in memory.
  const std::string& path() const { return path_; }
  // The exact text a flush would write now.
  std::string serialize() const;

  // Value text of each type, as the file spells it.
  static std::string_view typeName(Type type);
  static std::string formatFloat(float value);

 private:
  struct Slot {
    std::string key;
    std::string fileKey;  // the key as the file spells it (escaped), made once
    Type type = Type::String;
    std::int32_t i = 0;
    float f = 0.0f;
    bool b = false;
    std::string text;         // string value, or the raw value of an unsupported entry
    std::string foreignType;  // type name of an unsupported entry, written back unchanged
    bool fromFile = false;    // read from the file and not set since
    mutable bool mismatchNoted = false;
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };

  void load();
  void readText(std::string bytes);
  static void inspectInto(std::string_view bytes, Report& report);
  const Slot* find(std::string_view key) const;
  std::uint32_t indexOf(std::string_view key) const;
  Slot& slotFor(std::string_view key);
  void serializeInto(std::string& out) const;
  bool writeFile(std::string_view bytes, std::string* error) const;
  void keepDamagedCopy();
  // An entry of the file read as another type than it holds: the file is damaged.
  void noteTypeMismatch(const Slot& slot, Type wanted) const;

  std::string path_;
  std::vector<Slot> slots_;
  std::unordered_map<std::string, std::uint32_t, KeyHash, std::equal_to<>> index_;
  bool changed_ = false;
  // The file as read when parts of it could not be understood, or the file that could not be read
  // at all: kept beside it before the next save replaces it.
  mutable DamagedCopy damaged_;
  // The file as read, until the first save replaces it.
  mutable std::string fileBytes_;
  mutable std::string buffer_;
  // The game reads and writes its keys in the same order every time, so the slot after the last
  // one found is tried before the hash table.
  mutable std::uint32_t next_ = 0;
};

}  // namespace sky
