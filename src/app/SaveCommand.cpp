/*
 * Lists or checks a player's save from the command line, reading the store files through their
 * inspect calls. The arguments settle an action and a folder, and the file paths are built from
 * that folder. Showing prints the entries as stored, while checking compares them with the keys
 * and types the game's own field table expects. Findings are either problems, which make the exit
 * code 1, or notes, which leave it alone. A check also covers the settings file beside the save.
 */
#include "app/SaveCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <variant>

#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/store/EngineStore.h"
#include "platform/store/FastStore.h"
#include "state/DataCentre.h"

namespace sky {
namespace {

constexpr std::string_view kUsage = "usage: skyhunt save show|check [--data-dir DIR]";

// One line an entry: what a value holds is shown, never acted on by the terminal, and a line
// break in it cannot pass for another entry.
void printEntries(const std::vector<FastStore::Entry>& entries, std::ostream& out) {
  for (const auto& e : entries)
    out << escapeControlBytes(e.key) << '\t' << escapeControlBytes(e.typeName) << '\t' << escapeControlBytes(e.value)
        << '\n';
}

// The entries a save of a new game holds, in file order.
std::vector<FastStore::Entry> gameEntries() {
  FastStore memory;
  DataCentre::SaveTo(memory);
  return memory.entries();
}

// What the game reads under each of its keys.
struct GameKey {
  // `volume` marks a field whose out-of-range value earns a note instead of a problem.
  std::string typeName;
  bool volume = false;
};

// The table is indexed by the variant's active alternative, so its order must match the order of
// the alternatives in Field::values. A new element type needs an entry here as well.
std::string_view typeNameOf(const DataCentre::Field& field) {
  constexpr FastStore::Type kByElement[] = {FastStore::Type::Int, FastStore::Type::Bool, FastStore::Type::Float,
                                            FastStore::Type::String};
  return FastStore::typeName(kByElement[field.values.index()]);
}

// Builds the expected keys from the field table, so a newly stored field is checked without a
// change here. A field with several values adds one key for each element, and fields that are not
// stored are left out.
std::map<std::string, GameKey, std::less<>> gameKeys() {
  std::map<std::string, GameKey, std::less<>> keys;
  for (const DataCentre::Field& field : DataCentre::Fields()) {
    if (!field.stored()) continue;
    const std::size_t n = std::visit([](auto values) { return values.size(); }, field.values);
    for (std::size_t i = 0; i < n; ++i)
      keys[DataCentre::KeyOf(field, i)] = {std::string(typeNameOf(field)), field.kept == DataCentre::Kept::Volume};
  }
  return keys;
}

// Tells a type name the store can write from a foreign one; checkSave uses it to decide which
// reported problems to leave out.
bool knownTypeName(std::string_view name) {
  for (const auto type : {FastStore::Type::String, FastStore::Type::Int, FastStore::Type::Bool, FastStore::Type::Float})
    if (FastStore::typeName(type) == name) return true;
  return false;
}

// A volume outside 0 to 1 is no damage: the game holds it to the range (and keeps the volume it
// has for one that is not a number), so the note says what the game will read. Empty when it is
// a number from 0 to 1.
std::string volumeNote(const FastStore::Entry& e) {
  // "1.5" gives a note that the game reads 1, and "inf" is clamped the same way. "nan" parses too,
  // but must be told apart because clamping cannot bring it into the range. Text that does not
  // parse in full returns no note.
  float v = 0;
  const auto [p, ec] = std::from_chars(e.value.data(), e.value.data() + e.value.size(), v);
  if (ec != std::errc() || p != e.value.data() + e.value.size()) return {};  // reported as a bad number
  if (std::isfinite(v) && v >= 0.0f && v <= 1.0f) return {};
  return "volume \"" + e.key + "\" is " + escapeControlBytes(e.value) +
         ": out of range, will be clamped (the game reads " +
         (std::isnan(v) ? std::string("it as missing") : FastStore::formatFloat(std::clamp(v, 0.0f, 1.0f))) + ")";
}

// Entries are printed even when some have problems. The problems go to `err`, so `out` keeps one
// line an entry and can be piped on.
int show(const std::string& path, std::ostream& out, std::ostream& err) {
  const FastStore::Report report = FastStore::inspect(path);
  if (!report.exists) {
    out << "No save yet at " << path << "; a new game starts with these values:\n";
    printEntries(gameEntries(), out);
    return 0;
  }
  if (!report.readError.empty()) {
    err << path << ": cannot read: " << report.readError << '\n';
    return 1;
  }
  printEntries(report.entries, out);
  for (const auto& p : report.problems) err << path << ": entry " << p.entry << ": " << p.what << '\n';
  return report.problems.empty() ? 0 : 1;
}

// The settings file beside the save (the classic line's progress): sound, damaged or not there.
int checkPreferences(const std::string& path, std::ostream& out) {
  // A missing settings file is normal and prints nothing.
  const EngineStore::Report report = EngineStore::inspect(path);
  if (!report.exists) return 0;
  if (!report.readError.empty()) {
    out << path << ": damaged: cannot read: " << report.readError << '\n';
    return 1;
  }
  if (!report.problem.empty()) {
    out << path << ": damaged: " << escapeControlBytes(report.problem) << '\n';
    return 1;
  }
  out << path << ": sound, " << report.keys << " keys\n";
  return 0;
}

// Goes through two sources of trouble: what the store itself found while reading, and entries
// whose type differs from the one the game reads under that key. Keys the game does not know are
// skipped in the second pass.
int checkSave(const std::string& path, std::ostream& out) {
  const FastStore::Report report = FastStore::inspect(path);
  if (!report.exists) {
    out << "No save yet at " << path << "; a new game starts from the defaults.\n";
    return 0;
  }
  if (!report.readError.empty()) {
    out << path << ": damaged: cannot read: " << report.readError << '\n';
    return 1;
  }
  const auto expected = gameKeys();
  std::vector<FastStore::Problem> problems;
  // An entry of a type the store does not know, under a key the game does not read, is kept and
  // written back as it is: no damage to the game.
  for (const auto& p : report.problems) {
    // All three conditions are needed to drop a problem. An unknown type under a key the game does
    // read stays a problem, and so does a problem whose number matches no listed entry.
    const auto e = std::find_if(report.entries.begin(), report.entries.end(),
                                [&](const FastStore::Entry& entry) { return entry.number == p.entry; });
    const bool foreign = e != report.entries.end() && !expected.contains(e->key) && !knownTypeName(e->typeName);
    if (!foreign) problems.push_back(p);
  }
  std::size_t found = 0;
  std::vector<FastStore::Problem> notes;
  // Counts a repeated key once, so duplicates cannot hide a missing entry in the total below. The
  // views point into `report.entries`, which outlives the set.
  std::set<std::string_view> seen;
  for (const auto& e : report.entries) {
    const auto it = expected.find(e.key);
    if (it == expected.end()) continue;
    if (seen.insert(e.key).second) ++found;
    // The type is compared first, since the volume range only means something for a value stored
    // as the expected type. Repeated entries are each checked.
    if (it->second.typeName != e.typeName) {
      problems.push_back({e.number, "\"" + e.key + "\" is stored as " + escapeControlBytes(e.typeName) +
                                        ", the game reads " + it->second.typeName});
    } else if (it->second.volume) {
      if (std::string n = volumeNote(e); !n.empty()) notes.push_back({e.number, std::move(n)});
    }
  }
  if (problems.empty()) {
    out << path << ": sound, " << report.entries.size() << " entries\n";
  } else {
    out << path << ": damaged, " << problems.size() << (problems.size() == 1 ? " problem\n" : " problems\n");
    for (const auto& p : problems) out << "  entry " << p.entry << ": " << p.what << '\n';
  }
  for (const auto& n : notes) out << "  note: entry " << n.entry << ": " << n.what << '\n';
  // Missing entries are a note and do not change the result: with 57 of 60 expected keys found, it
  // says 3 of the 60 are missing and the save can still be sound.
  if (found < expected.size())
    out << "  note: " << expected.size() - found << " of the " << expected.size()
        << " game entries are missing; those fields start from their defaults\n";
  return problems.empty() ? 0 : 1;
}

}  // namespace

// Arguments are checked in full before a store file is opened, so a mistyped option returns 2 and
// never looks like a damaged save.
int runSaveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << "skyhunt save: say show or check; " << kUsage << '\n';
    return 2;
  }
  const std::string& action = args[0];
  // Help counts as success and goes to `out`; words after it are ignored.
  if (action == "--help" || action == "-h" || action == "help") {
    out << kUsage << "\n  show   list every entry of the bird-line save (a.bin)\n"
        << "  check  say whether the save is sound, naming any problems\n";
    return 0;
  }
  if (action != "show" && action != "check") {
    err << "skyhunt save: unknown action '" << action << "'; " << kUsage << '\n';
    return 2;
  }
  // The folder can be given as two words or joined with "=", and the last one given wins.
  std::string dataDir;
  bool haveDir = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--data-dir") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        err << "skyhunt save: --data-dir needs a folder; " << kUsage << '\n';
        return 2;
      }
      dataDir = args[++i];
      haveDir = true;
    } else if (a.rfind("--data-dir=", 0) == 0 && a.size() > 11) {
      // 11 is the length of "--data-dir=". With nothing after the sign the branch is not taken,
      // and the word is refused as unknown.
      dataDir = a.substr(11);
      haveDir = true;
    } else {
      err << "skyhunt save: unknown argument '" << a << "'; " << kUsage << '\n';
      return 2;
    }
  }
  // The default folder is asked for only when no option named one.
  if (!haveDir) dataDir = DataDir::get();
  std::error_code ec;
  // A path that does not exist passes; only something that is there and is not a folder is
  // refused. The error_code forms keep a failed lookup from throwing.
  if (std::filesystem::exists(dataDir, ec) && !std::filesystem::is_directory(dataDir, ec)) {
    err << "skyhunt save: " << dataDir << " is not a folder; " << kUsage << '\n';
    return 2;
  }
  while (dataDir.size() > 1 && dataDir.back() == '/') dataDir.pop_back();
  // Trailing slashes are gone by now, so "/tmp/x//" and "/tmp/x" name the same file in the
  // messages. A lone "/" is kept.
  const std::string path = dataDir + "/" + std::string(FastStore::kFileName);
  if (action == "show") return show(path, out, err);
  // Both checks run before the results are joined, so a damaged save does not keep the settings
  // file from being reported. The worse of the two codes is returned.
  const int save = checkSave(path, out);
  const int preferences = checkPreferences(dataDir + "/" + std::string(EngineStore::kFileName), out);
  return std::max(save, preferences);
}

}  // namespace sky
