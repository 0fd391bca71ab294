/*
 * Keeps int and string values under text keys in memory and mirrors them to one JSON file. The
 * constructor loads the file once; getters then answer from memory, while each setter, and a
 * delete that removes something, rewrites the whole file through flush(). Damage found while
 * loading, or later when a getter meets the wrong kind of value, is only recorded in damaged_. The
 * next flush() must set the old file aside before it may write, so a plain read never changes the
 * disk.
 */
#include "platform/store/EngineStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/device/DataDir.h"
#include "platform/device/Log.h"

namespace sky {
namespace {

// Preferences are a few hundred bytes; anything this large is not ours.
constexpr std::size_t kMaxFileBytes = std::size_t{16} * 1024 * 1024;

// One holder serves both shared() and resetShared(). It is a function-local static, so it is built
// on first use.
std::unique_ptr<EngineStore>& sharedHolder() {
  static std::unique_ptr<EngineStore> store;
  return store;
}

// The value as a 32-bit int, when it is a whole number in range.
bool asInt32(const nlohmann::json& value, std::int32_t& out) {
  // The limits are held as 64-bit values so that the comparisons happen before any narrowing.
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  // The parser stores non-negative whole numbers as unsigned, so they are checked first:
  // 2147483647 passes, 2147483648 is refused. Reading a huge one as int64 instead could wrap it
  // into range.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(kMax)) return false;
    out = static_cast<std::int32_t>(u);
    return true;
  }
  // Refuses fractions, booleans, null, arrays and objects. Even 3.0 is refused, since the parser
  // holds it as a floating-point number.
  if (!value.is_number_integer()) return false;
  const auto s = value.get<std::int64_t>();
  if (s < kMin || s > kMax) return false;
  out = static_cast<std::int32_t>(s);
  return true;
}

}  // namespace

// path_ has to be set before load() runs, because load() reads from it.
EngineStore::EngineStore(std::string path) : path_(std::move(path)) { load(); }

// Creates the store, and so reads the file, on the first call and again on the first call after
// resetShared(). A reference obtained earlier dangles once resetShared() has run.
EngineStore& EngineStore::shared() {
  auto& store = sharedHolder();
  if (!store) store = std::make_unique<EngineStore>(DataDir::get() + "/" + std::string(kFileName));
  return *store;
}

void EngineStore::resetShared() { sharedHolder().reset(); }

// What a file's text gives: the values that read, and what is wrong with the rest.
struct EngineStore::Parsed {
  std::map<std::string, Value, std::less<>> values;
  std::string problem;  // empty when the whole file reads
};

// Never throws on malformed text: the trouble goes into `problem`, and whatever could be read is
// still returned. For {"a": 1, "b": true} it gives a = 1 and a problem naming "b".
EngineStore::Parsed EngineStore::parseText(const std::string& bytes) {
  Parsed out;
  // The parser keeps the later of two values under one key; the keys seen tell it happened.
  std::set<std::string, std::less<>> seen;
  std::size_t repeated = 0;
  std::string firstRepeated;
  const nlohmann::json::parser_callback_t noteKeys = [&](int depth, nlohmann::json::parse_event_t event,
                                                         nlohmann::json& parsed) {
    // Depth 1 limits this to keys of the outermost object. With keys a, b, a the third insert
    // fails and records "a" as the first repeat; later repeats only raise the count.
    if (event == nlohmann::json::parse_event_t::key && depth == 1 && parsed.is_string() &&
        !seen.insert(parsed.get<std::string>()).second && repeated++ == 0)
      firstRepeated = parsed.get<std::string>();
    return true;
  };
  const nlohmann::json doc = nlohmann::json::parse(bytes, noteKeys, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error yields a discarded value. An empty file ends here too.
  if (doc.is_discarded()) {
    out.problem = "it is not valid JSON";
    return out;
  }
  if (!doc.is_object()) {
    out.problem = "it is not a JSON object of keys";
    return out;
  }
  std::size_t bad = 0;
  std::string firstBad;
  for (const auto& [key, value] : doc.items()) {
    if (value.is_string()) {
      out.values.emplace(key, value.get<std::string>());
    } else if (std::int32_t i = 0; asInt32(value, i)) {
      out.values.emplace(key, i);
    } else {
      if (bad++ == 0) firstBad = key;
    }
  }
  if (bad > 0)
    out.problem = std::to_string(bad) + " values are neither a 32-bit int nor a string (first: key \"" + firstBad +
                  "\"); the others were kept";
  if (repeated > 0)
    out.problem += (out.problem.empty() ? "" : "; ") +
                   (repeated == 1 ? std::string("a key is") : std::to_string(repeated) + " keys are") +
                   " stored more than once (first: key \"" + firstRepeated + "\"); the later value was kept";
  return out;
}

// Examines a file without building a store, logging or touching the disk. A file that exists but
// can't be read has `exists` set and `readError` filled, with no keys counted.
EngineStore::Report EngineStore::inspect(const std::string& path) {
  Report report;
  report.path = path;
  std::string bytes;
  switch (readWholeFile(path, bytes, &report.readError, kMaxFileBytes)) {
    case FileRead::Missing:
      return report;
    case FileRead::Failed:
      report.exists = true;
      return report;
    case FileRead::Ok:
      report.exists = true;
      break;
  }
  Parsed parsed = parseText(bytes);
  report.problem = std::move(parsed.problem);
  report.keys = parsed.values.size();
  return report;
}

void EngineStore::load() {
  std::string bytes;
  std::string error;
  switch (readWholeFile(path_, bytes, &error, kMaxFileBytes)) {
    case FileRead::Missing:
      return;  // first run: every key reads its default
    case FileRead::Failed:
      Log::warning("Preference file " + path_ + " could not be read (" + error +
                   "); starting empty, the file is moved to " + path_ + std::string(kDamagedSuffix) +
                   " before the next save");
      // There are no bytes to copy in this case, so the file itself has to be moved aside before a
      // save.
      damaged_.unreadablePending = true;
      return;
    case FileRead::Ok:
      break;
  }
  Parsed parsed = parseText(bytes);
  values_ = std::move(parsed.values);
  // fromFile_ marks keys whose value still comes from the file, so a wrong kind can be blamed on
  // the file and not on a later set.
  for (const auto& entry : values_) fromFile_.insert(entry.first);
  if (parsed.problem.empty()) {
    // The original text is kept because a getter may still find a value of the wrong kind, and the
    // copy should then hold exactly what was on disk.
    fileBytes_ = std::move(bytes);
    return;
  }
  Log::warning("Preference file " + path_ + " is damaged: " + parsed.problem + "; the file is copied to " + path_ +
               std::string(kDamagedSuffix) + " before the next save");
  damaged_.bytes = std::move(bytes);
  damaged_.bytesPending = true;
}

void EngineStore::noteWrongKind(std::string_view key, const char* holds, const char* wanted) const {
  const auto it = fromFile_.find(key);
  if (it == fromFile_.end()) return;
  // Dropping the key makes the warning appear once per key, however often the game reads it.
  fromFile_.erase(it);
  Log::warning("Preference file " + path_ + " is damaged: \"" + std::string(key) + "\" holds " + holds +
               ", the game reads " + wanted + "; the game keeps its current value, the file is copied to " + path_ +
               std::string(kDamagedSuffix) + " before the next save");
  // Once saved, the file holds what memory holds, the value of the other kind with it.
  if (!damaged_.bytesPending) damaged_.bytes = fileBytes_.empty() ? serialize() : std::move(fileBytes_);
  // Bytes already waiting to be copied are left alone, so the earliest capture wins.
  fileBytes_.clear();
  damaged_.bytesPending = true;
}

// Nothing is converted: a stored string "5" gives `def`, and the string stays in memory and in
// later saves.
std::int32_t EngineStore::getInt(std::string_view key, std::int32_t def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  if (!v) noteWrongKind(key, "a string", "a number");
  return v ? *v : def;
}

std::string EngineStore::getString(std::string_view key, std::string_view def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  noteWrongKind(key, "a number", "a string");
  return std::string(def);
}

bool EngineStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// Saves on each call, even if the value is unchanged, and may replace a string with a number. A
// failed save is not returned to the caller.
void EngineStore::setInt(std::string_view key, std::int32_t value) {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else {
    it->second = value;
  }
  fromFile_.erase(std::string(key));
  changed_ = true;
  flush();
}

void EngineStore::setString(std::string_view key, std::string_view value) {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::string(value));
  } else {
    it->second = std::string(value);
  }
  fromFile_.erase(std::string(key));
  changed_ = true;
  flush();
}

void EngineStore::deleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  changed_ = true;
  flush();
}

void EngineStore::keepDamagedCopy() { damaged_.keep(path_, "preference file"); }

// Writes the form parseText() reads back; an empty store becomes an empty object.
std::string EngineStore::serialize() const {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      doc[key] = *i;
    } else {
      doc[key] = std::get<std::string>(value);
    }
  }
  // Invalid UTF-8 in a string becomes U+FFFD rather than making the whole save fail.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// changed_ is cleared only after a successful write, so a failed save is retried by the next
// change.
bool EngineStore::flush() {
  if (!changed_) return true;
  const std::string bytes = serialize();
  if (damaged_.pending()) keepDamagedCopy();
  if (damaged_.pending()) {
    // The damaged file may hold the only copy of the player's progress: it stays until it is kept.
    const int err = errno;
    Log::warning("Did not save preference file " + path_ +
                 ": no copy of the damaged file could be kept, so it stays in place; the values stay in "
                 "memory and the next change tries again");
    SaveOutcome::noteFailed(path_, err);
    return false;
  }
  std::string error;
  bool ok = writeFileAtomically(path_, bytes, &error);
  if (!ok) {
    // The filesystem calls below may overwrite errno, so the write's own error is saved and put
    // back if no retry is made. A bare file name has no parent folder and skips the retry.
    const int err = errno;
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::exists(folder, ec) && std::filesystem::create_directories(folder, ec))
      ok = writeFileAtomically(path_, bytes, &error);
    else
      errno = err;
  }
  if (!ok) {
    const int err = errno;
    Log::warning("Could not save preference file " + path_ + ": " + error +
                 "; the values stay in memory and the next change tries again");
    SaveOutcome::noteFailed(path_, err);
    return false;
  }
  SaveOutcome::noteSaved(path_);
  changed_ = false;
  // The loaded text no longer matches the disk after a save.
  fileBytes_.clear();
  return true;
}

}  // namespace sky
