#include "platform/store/FastStore.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/device/DataDir.h"
#include "platform/device/Log.h"

namespace sky {
namespace {

constexpr std::string_view kSeparatorEntry = " ; ";
constexpr std::string_view kSeparatorField = " : ";
// A save of the game is a few kilobytes; anything this large is not one of ours.
constexpr std::size_t kMaxFileBytes = std::size_t{16} * 1024 * 1024;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

// Line breaks around an entry (one entry a line, CRLF from another system) are layout, not part
// of the key before them or the type name after them; so are blanks next to such a break.
void trimLineBreaks(std::string& field, bool front) {
  auto at = [&] { return front ? field.front() : field.back(); };
  auto drop = [&] {
    if (front) {
      field.erase(0, 1);
    } else {
      field.pop_back();
    }
  };
  bool broke = false;
  while (!field.empty() && (isLineBreak(at()) || (broke && (at() == ' ' || at() == '\t')))) {
    broke = broke || isLineBreak(at());
    drop();
  }
}

// Splits the file text into entries and their fields, turning escapes back. Calls
// onEntry(entryNumber, fields) for each entry, numbered from 1 in file order.
template <class OnEntry>
void splitEntries(std::string_view text, OnEntry&& onEntry) {
  // An editor may put a byte-order mark in front of the first key.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // The file ends with a type name; a line break an editor added there is no content.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  if (text.empty()) return;
  auto deliver = [&](std::size_t number, std::vector<std::string>& fields) {
    trimLineBreaks(fields.front(), true);
    // Saves pasted together keep the mark of each part in front of its first key; it is never
    // part of a key (and a key written first would lose it on the next read).
    while (fields.front().starts_with(kByteOrderMark)) {
      fields.front().erase(0, kByteOrderMark.size());
      trimLineBreaks(fields.front(), true);
    }
    trimLineBreaks(fields.back(), false);
    onEntry(number, fields);
  };
  std::vector<std::string> fields;
  std::string field;
  std::size_t number = 0;
  auto endField = [&](bool bySeparator) {
    // The blank before a separator belongs to the separator.
    if (bySeparator && !field.empty() && field.back() == ' ') field.pop_back();
    fields.push_back(std::move(field));
    field.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == ':' || text[i + 1] == ';')) {
      field.push_back(text[++i]);
      continue;
    }
    if (c == ':' || c == ';') {
      endField(true);
      if (c == ';') {
        deliver(++number, fields);
        fields.clear();
      }
      if (i + 1 < text.size() && text[i + 1] == ' ') ++i;  // and so does the blank after it
      continue;
    }
    field.push_back(c);
  }
  endField(false);
  deliver(++number, fields);
}

// A short, printable rendering of file text for messages (stray bytes shown as \xNN).
std::string excerpt(std::string_view s) {
  constexpr std::size_t kShown = 40;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : s.substr(0, kShown)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  if (s.size() > kShown) out.append("...");
  out.push_back('"');
  return out;
}

struct Value {
  FastStore::Type type = FastStore::Type::Unsupported;
  std::int32_t i = 0;
  float f = 0.0f;
  bool b = false;
};

FastStore::Type typeFromName(std::string_view name) {
  if (name == "System.String") return FastStore::Type::String;
  if (name == "System.Int32") return FastStore::Type::Int;
  if (name == "System.Boolean") return FastStore::Type::Bool;
  if (name == "System.Single") return FastStore::Type::Float;
  return FastStore::Type::Unsupported;
}

// Reads a value text of the given type; returns what is wrong, or empty when it reads.
std::string convert(std::string_view text, std::string_view typeName, Value& out) {
  out.type = typeFromName(typeName);
  const char* first = text.data();
  const char* last = text.data() + text.size();
  switch (out.type) {
    case FastStore::Type::String:
    case FastStore::Type::Unsupported:
      return {};
    case FastStore::Type::Int: {
      const auto [p, ec] = std::from_chars(first, last, out.i);
      if (text.empty() || ec != std::errc() || p != last) return "bad number " + excerpt(text) + " for System.Int32";
      return {};
    }
    case FastStore::Type::Float: {
      const auto [p, ec] = std::from_chars(first, last, out.f);
      if (text.empty() || ec != std::errc() || p != last) return "bad number " + excerpt(text) + " for System.Single";
      return {};
    }
    case FastStore::Type::Bool:
      if (text == "True" || text == "true") {
        out.b = true;
        return {};
      }
      if (text == "False" || text == "false") {
        out.b = false;
        return {};
      }
      return "bad value " + excerpt(text) + " for System.Boolean (True or False)";
  }
  return {};
}

// Whether a type name we do not know could still be a type (rather than stray bytes).
bool plausibleTypeName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '`' || c == '+' || c == '[' || c == ']' || c == ',';
    if (!ok) return false;
  }
  return true;
}

// What is wrong with the shape of an entry, or empty when it has key, value and type.
std::string shapeProblem(const std::vector<std::string>& fields) {
  if (fields.size() != 3) return "has " + std::to_string(fields.size()) + " fields, expected key : value : type";
  if (fields[0].empty()) return "has an empty key";
  if (!plausibleTypeName(fields[2])) return "has no type name but " + excerpt(fields[2]);
  return {};
}

void appendEscaped(std::string& out, std::string_view s) {
  // Keys and values rarely hold a separator: copy the runs between them in one go.
  std::size_t from = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ':' || s[i] == ';') {
      out.append(s.data() + from, i - from);
      out.push_back('\\');
      from = i;
    }
  }
  out.append(s.data() + from, s.size() - from);
}

std::unique_ptr<FastStore>& sharedHolder() {
  static std::unique_ptr<FastStore> store;
  return store;
}

}  // namespace

FastStore::FastStore(std::string path) : path_(std::move(path)) { load(); }

FastStore::FastStore() = default;

FastStore& FastStore::shared() {
  auto& store = sharedHolder();
  if (!store) store = std::make_unique<FastStore>(DataDir::get() + "/" + std::string(kFileName));
  return *store;
}

void FastStore::resetShared() { sharedHolder().reset(); }

std::string_view FastStore::typeName(Type type) {
  switch (type) {
    case Type::String:
      return "System.String";
    case Type::Int:
      return "System.Int32";
    case Type::Bool:
      return "System.Boolean";
    case Type::Float:
      return "System.Single";
    case Type::Unsupported:
      break;
  }
  return "";
}

std::string FastStore::formatFloat(float value) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

void FastStore::load() {
  std::string bytes;
  std::string error;
  switch (readWholeFile(path_, bytes, &error, kMaxFileBytes)) {
    case FileRead::Missing:
      return;  // a fresh install: every field keeps its default
    case FileRead::Failed:
      Log::warning("Store file " + path_ + " could not be read (" + error +
                   "); starting from defaults, the file is moved to " + path_ + std::string(kDamagedSuffix) +
                   " before the next save");
      damaged_.unreadablePending = true;
      return;
    case FileRead::Ok:
      break;
  }
  readText(std::move(bytes));
}

std::unique_ptr<FastStore> FastStore::parse(std::string_view text) {
  auto store = std::make_unique<FastStore>();
  store->readText(std::string(text));
  return store;
}

void FastStore::readText(std::string bytes) {
  const auto expected = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), ';')) + 1;
  slots_.reserve(expected);
  index_.reserve(expected);
  std::size_t bad = 0;
  std::string firstProblem;
  std::size_t repeated = 0;
  std::string firstRepeated;
  splitEntries(bytes, [&](std::size_t number, std::vector<std::string>& fields) {
    std::string problem = shapeProblem(fields);
    Value v;
    if (problem.empty()) problem = convert(fields[1], fields[2], v);
    if (!problem.empty()) {
      if (bad++ == 0) firstProblem = "entry " + std::to_string(number) + " " + problem;
      return;
    }
    // A key stored twice: the later entry wins, and the file that holds the other value is kept.
    if (const Slot* before = find(fields[0]); before && before->fromFile && repeated++ == 0)
      firstRepeated = excerpt(fields[0]) + " again in entry " + std::to_string(number);
    Slot& s = slotFor(fields[0]);
    s.fromFile = true;
    s.type = v.type;
    s.i = v.i;
    s.f = v.f;
    s.b = v.b;
    s.foreignType.clear();
    s.text.clear();
    if (v.type == Type::String) {
      s.text = std::move(fields[1]);
    } else if (v.type == Type::Unsupported) {
      // No value for the game, but written back as it was so nothing in the file is lost.
      Log::warning("Unsupported type: " + fields[2]);
      s.text = std::move(fields[1]);
      s.foreignType = std::move(fields[2]);
    }
  });
  if (repeated > 0)
    Log::warning("Store file " + path_ +
                 " is damaged: " + (repeated == 1 ? std::string("a key is") : std::to_string(repeated) + " keys are") +
                 " stored more than once (first: " + firstRepeated +
                 "); the game reads the later value, the file is copied to " + path_ + std::string(kDamagedSuffix) +
                 " before the next save");
  if (bad > 0) {
    Log::warning("Store file " + path_ + " is damaged: " + std::to_string(bad) +
                 " unreadable entries (first: " + firstProblem + "); kept " + std::to_string(slots_.size()) +
                 " readable entries, the file is copied to " + path_ + std::string(kDamagedSuffix) +
                 " before the next save");
  }
  if (bad > 0 || repeated > 0) {
    damaged_.bytes = std::move(bytes);
    damaged_.bytesPending = true;
    return;
  }
  // Kept until the first save replaces the file: an entry the game reads as another type than
  // the file gives it is damage found only then.
  fileBytes_ = std::move(bytes);
}

void FastStore::noteTypeMismatch(const Slot& slot, Type wanted) const {
  if (!slot.fromFile || slot.mismatchNoted) return;
  slot.mismatchNoted = true;
  const std::string stored = slot.type == Type::Unsupported ? slot.foreignType : std::string(typeName(slot.type));
  const bool keep = !damaged_.pending() && !fileBytes_.empty();
  Log::warning("Store file " + path_ + " is damaged: \"" + slot.key + "\" is stored as " + stored +
               ", the game reads it as " + std::string(typeName(wanted)) + "; the game keeps its current value" +
               (keep ? ", the file is copied to " + path_ + std::string(kDamagedSuffix) + " before the next save"
                     : std::string()));
  if (keep) {
    damaged_.bytes = std::move(fileBytes_);
    fileBytes_.clear();
    damaged_.bytesPending = true;
  }
}

std::uint32_t FastStore::indexOf(std::string_view key) const {
  constexpr auto kNone = static_cast<std::uint32_t>(-1);
  if (next_ < slots_.size() && slots_[next_].key == key) return next_++;
  const auto it = index_.find(key);
  if (it == index_.end()) return kNone;
  next_ = it->second + 1;
  return it->second;
}

const FastStore::Slot* FastStore::find(std::string_view key) const {
  const std::uint32_t i = indexOf(key);
  return i < slots_.size() ? &slots_[i] : nullptr;
}

FastStore::Slot& FastStore::slotFor(std::string_view key) {
  const std::uint32_t i = indexOf(key);
  if (i < slots_.size()) return slots_[i];
  index_.emplace(std::string(key), static_cast<std::uint32_t>(slots_.size()));
  Slot& s = slots_.emplace_back();
  s.key.assign(key);
  appendEscaped(s.fileKey, key);
  next_ = static_cast<std::uint32_t>(slots_.size());
  return s;
}

std::int32_t FastStore::getInt(std::string_view key, std::int32_t def) const {
  const Slot* s = find(key);
  if (s && s->type != Type::Int) noteTypeMismatch(*s, Type::Int);
  return s && s->type == Type::Int ? s->i : def;
}

float FastStore::getFloat(std::string_view key, float def) const {
  const Slot* s = find(key);
  if (s && s->type != Type::Float) noteTypeMismatch(*s, Type::Float);
  return s && s->type == Type::Float ? s->f : def;
}

bool FastStore::getBool(std::string_view key, bool def) const {
  const Slot* s = find(key);
  if (s && s->type != Type::Bool) noteTypeMismatch(*s, Type::Bool);
  return s && s->type == Type::Bool ? s->b : def;
}

std::string FastStore::getString(std::string_view key, std::string_view def) const {
  const Slot* s = find(key);
  if (s && s->type != Type::String) noteTypeMismatch(*s, Type::String);
  return std::string(s && s->type == Type::String ? std::string_view(s->text) : def);
}

bool FastStore::hasKey(std::string_view key) const { return find(key) != nullptr; }

void FastStore::setInt(std::string_view key, std::int32_t value) {
  Slot& s = slotFor(key);
  s.fromFile = false;
  s.type = Type::Int;
  s.i = value;
  changed_ = true;
}

void FastStore::setFloat(std::string_view key, float value) {
  Slot& s = slotFor(key);
  s.fromFile = false;
  s.type = Type::Float;
  s.f = value;
  changed_ = true;
}

void FastStore::setBool(std::string_view key, bool value) {
  Slot& s = slotFor(key);
  s.fromFile = false;
  s.type = Type::Bool;
  s.b = value;
  changed_ = true;
}

void FastStore::setString(std::string_view key, std::string_view value) {
  Slot& s = slotFor(key);
  s.fromFile = false;
  s.type = Type::String;
  s.text.assign(value);
  changed_ = true;
}

void FastStore::serializeInto(std::string& out) const {
  out.clear();
  bool first = true;
  char num[32];
  for (const Slot& s : slots_) {
    if (!first) out.append(kSeparatorEntry);
    first = false;
    out.append(s.fileKey);
    out.append(kSeparatorField);
    switch (s.type) {
      case Type::String:
      case Type::Unsupported:
        appendEscaped(out, s.text);
        break;
      case Type::Int:
        out.append(num, std::to_chars(num, num + sizeof num, s.i).ptr);
        break;
      case Type::Float:
        // Shortest text that reads back to the same float, so volumes survive exactly.
        out.append(num, std::to_chars(num, num + sizeof num, s.f).ptr);
        break;
      case Type::Bool:
        out.append(s.b ? "True" : "False");
        break;
    }
    out.append(kSeparatorField);
    if (s.type == Type::Unsupported) {
      appendEscaped(out, s.foreignType);
    } else {
      out.append(typeName(s.type));
    }
  }
}

std::string FastStore::serialize() const {
  std::string out;
  serializeInto(out);
  return out;
}

bool FastStore::writeFile(std::string_view bytes, std::string* error) const {
  if (writeFileAtomically(path_, bytes, error)) return true;
  const int err = errno;
  // A data folder given on the command line may not exist yet.
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  std::error_code ec;
  if (folder.empty() || std::filesystem::exists(folder, ec) || !std::filesystem::create_directories(folder, ec)) {
    errno = err;
    return false;
  }
  return writeFileAtomically(path_, bytes, error);
}

void FastStore::keepDamagedCopy() { damaged_.keep(path_, "store file"); }

bool FastStore::flush() {
  if (!changed_) return true;
  if (path_.empty()) {
    changed_ = false;
    return true;
  }
  serializeInto(buffer_);
  if (damaged_.pending()) keepDamagedCopy();
  if (damaged_.pending()) {
    // The damaged file may be the only copy of the player's progress: it stays until it is kept.
    const int err = errno;
    Log::warning("Did not save store file " + path_ +
                 ": no copy of the damaged file could be kept, so it stays in place; the values stay in "
                 "memory and the next save tries again");
    SaveOutcome::noteFailed(path_, err);
    return false;
  }
  std::string error;
  if (!writeFile(buffer_, &error)) {
    const int err = errno;
    Log::warning("Could not save store file " + path_ + ": " + error +
                 "; the values stay in memory and the next save tries again");
    SaveOutcome::noteFailed(path_, err);
    return false;
  }
  SaveOutcome::noteSaved(path_);
  changed_ = false;
  fileBytes_ = std::string();
  return true;
}

std::vector<FastStore::Entry> FastStore::entries() const {
  std::vector<Entry> out;
  out.reserve(slots_.size());
  char num[32];
  for (const Slot& s : slots_) {
    Entry e;
    e.number = out.size() + 1;
    e.key = s.key;
    switch (s.type) {
      case Type::String:
        e.value = s.text;
        break;
      case Type::Unsupported:
        e.value = s.text;
        break;
      case Type::Int:
        e.value.assign(num, std::to_chars(num, num + sizeof num, s.i).ptr);
        break;
      case Type::Float:
        e.value.assign(num, std::to_chars(num, num + sizeof num, s.f).ptr);
        break;
      case Type::Bool:
        e.value = s.b ? "True" : "False";
        break;
    }
    e.typeName = s.type == Type::Unsupported ? s.foreignType : std::string(typeName(s.type));
    out.push_back(std::move(e));
  }
  return out;
}

FastStore::Report FastStore::inspect(const std::string& path) {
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
  inspectInto(bytes, report);
  return report;
}

FastStore::Report FastStore::inspectText(std::string_view text) {
  Report report;
  report.exists = true;
  inspectInto(text, report);
  return report;
}

void FastStore::inspectInto(std::string_view bytes, Report& report) {
  std::unordered_map<std::string, std::size_t> firstEntry;  // key, its first entry's number
  splitEntries(bytes, [&](std::size_t number, std::vector<std::string>& fields) {
    std::string problem = shapeProblem(fields);
    if (!problem.empty()) {
      report.problems.push_back({number, std::move(problem)});
      return;
    }
    Value v;
    problem = convert(fields[1], fields[2], v);
    if (problem.empty() && v.type == Type::Unsupported) problem = "unsupported type name " + excerpt(fields[2]);
    if (!problem.empty()) report.problems.push_back({number, std::move(problem)});
    if (const auto [first, fresh] = firstEntry.emplace(fields[0], number); !fresh)
      report.problems.push_back({number, excerpt(fields[0]) + " is stored again (first in entry " +
                                             std::to_string(first->second) + "); the game reads this later value"});
    report.entries.push_back({number, std::move(fields[0]), std::move(fields[2]), std::move(fields[1])});
  });
}

}  // namespace sky
