#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "platform/core/Registry.h"
#include "platform/device/DataDir.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/files/GameFiles.h"
#include "platform/input/Controls.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/Widgets.h"

namespace sky {

namespace {

// Far beyond any stick or mouse: a script value past it is a mistake, not a move.
constexpr double kMaxInputValue = 1e6;

// One word of a line, and whether it was written in double quotes.
struct Word {
  std::string text;
  // Quoting changes meaning: toArg reads a bare 3 as a number but "3" as a string.
  bool quoted = false;
};

// Splits a line into words; double quotes group words with spaces, `#` outside quotes ends it.
std::vector<Word> words(std::string_view line, bool& unterminated) {
  std::vector<Word> out;
  Word cur;
  bool inWord = false, quoted = false;
  unterminated = false;
  for (char ch : line) {
    if (quoted) {
      if (ch == '"')
        quoted = false;
      else
        cur.text += ch;
      continue;
    }
    if (ch == '#') break;
    if (ch == '"') {
      quoted = true;
      cur.quoted = true;
      // Set at the opening quote, not at the first character, so that "" still yields an empty
      // word. Quotes may also open inside a word: a"b c"d becomes the single word ab cd.
      inWord = true;
      continue;
    }
    if (ch == ' ' || ch == '\t' || ch == '\r') {
      if (inWord) out.push_back(std::move(cur));
      cur = {};
      inWord = false;
      continue;
    }
    cur.text += ch;
    inWord = true;
  }
  if (quoted) unterminated = true;
  if (inWord) out.push_back(std::move(cur));
  return out;
}

// A message naming what the file holds, with stray control bytes (a NUL, an escape) shown as
// \xNN so the terminal shows them rather than acting on them.
std::string printable(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char ch : s) {
    // With a signed char the bytes of UTF-8 text would be negative, pass the < 0x20 test and be
    // escaped. ESC (0x1b) comes out as \x1b: the high four bits pick 1, the low four b.
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// Succeeds only if strtod consumes the whole string, so 1.5x fails. errno is cleared first because
// strtod sets it on overflow but never resets it; isfinite refuses inf and nan, which strtod reads
// without error.
bool toDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out);
}

// out may be changed even when this returns false: 12ab leaves 12 in it.
bool toInt(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Tried from narrowest to widest: 3 becomes an int, 3.5 a float, and 99999999999, too big for an
// int, a float as well. Text that fits none of these stays a string.
Value toArg(const std::string& s, bool wasQuoted) {
  if (wasQuoted) return s;
  if (s == "true") return true;
  if (s == "false") return false;
  int i = 0;
  if (toInt(s, i)) return i;
  double d = 0;
  if (toDouble(s, d)) return static_cast<float>(d);
  return s;
}

}  // namespace

std::vector<ScriptCommand> parseScript(std::string_view text, const std::string& file) {
  std::vector<ScriptCommand> out;
  std::istringstream in{std::string(text)};
  std::string line;
  int lineNo = 0;
  double last = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    auto fail = [&](const std::string& why) {
      throw ScriptError(printable(file + ":" + std::to_string(lineNo) + ": " + why));
    };
    bool unterminated = false;
    const std::vector<Word> split = words(line, unterminated);
    if (unterminated) fail("a quote is not closed");
    if (split.empty()) continue;
    std::vector<std::string> w;
    for (const Word& word : split) w.push_back(word.text);
    ScriptCommand c;
    c.line = lineNo;
    if (!toDouble(w[0], c.time) || c.time < 0) fail("'" + w[0] + "' is not a time in seconds");
    if (c.time < last) fail("time " + w[0] + " comes before the line above it");
    last = c.time;
    if (w.size() < 2) fail("a command is missing after the time");
    const std::string& verb = w[1];
    auto need = [&](std::size_t n, const char* form) {
      if (w.size() != n) fail("'" + verb + "' is written: <time> " + form);
    };
    auto number = [&](const std::string& s) {
      double d = 0;
      if (!toDouble(s, d)) fail("'" + s + "' is not a number");
      if (std::fabs(d) > kMaxInputValue) fail("'" + s + "' is out of range (at most 1000000 either way)");
      return static_cast<float>(d);
    };
    if (verb == "press" || verb == "down" || verb == "up") {
      need(3, (verb + " <object>").c_str());
      c.kind = verb == "press"  ? ScriptCommand::Kind::Press
               : verb == "down" ? ScriptCommand::Kind::Down
                                : ScriptCommand::Kind::Up;
      c.name = w[2];
    } else if (verb == "axis") {
      need(4, "axis <axis> <value>");
      c.kind = ScriptCommand::Kind::Axis;
      c.name = w[2];
      if (!Controls::isAxis(c.name)) fail("'" + c.name + "' is not a control axis");
      c.x = number(w[3]);
    } else if (verb == "hold" || verb == "release" || verb == "tap") {
      need(3, (verb + " <button>").c_str());
      c.kind = verb == "hold"      ? ScriptCommand::Kind::Hold
               : verb == "release" ? ScriptCommand::Kind::Release
                                   : ScriptCommand::Kind::Tap;
      c.name = w[2];
      if (!Controls::isButton(c.name)) fail("'" + c.name + "' is not a control button");
    } else if (verb == "key") {
      need(3, "key <code>");
      c.kind = ScriptCommand::Kind::Key;
      if (!toInt(w[2], c.code) || c.code < 0) fail("'" + w[2] + "' is not a key code");
    } else if (verb == "look") {
      need(4, "look <x> <y>");
      c.kind = ScriptCommand::Kind::Look;
      c.x = number(w[2]);
      c.y = number(w[3]);
    } else if (verb == "call") {
      if (w.size() != 4 && w.size() != 5)
        fail("'call' is written: <time> call <object> [Component.]<operation> [argument]");
      c.kind = ScriptCommand::Kind::Call;
      c.name = w[2];
      c.op = w[3];
      if (const auto dot = c.op.find('.'); dot != std::string::npos && (dot == 0 || dot + 1 == c.op.size()))
        fail("'" + c.op + "' is not written Component.operation");
      // A quoted argument stays a string even when it reads as a number.
      if (w.size() == 5) c.arg = toArg(w[4], split[4].quoted);
    } else if (verb == "print") {
      if (w.size() != 3 && w.size() != 4) fail("'print' is written: <time> print <object> [Component.field]");
      c.kind = ScriptCommand::Kind::Print;
      c.name = w[2];
      if (w.size() == 4) {
        c.op = w[3];
        const auto dot = c.op.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == c.op.size())
          fail("'" + c.op + "' is not written Component.field");
      }
    } else if (verb == "now") {
      need(3, "now YYYY-MM-DDTHH:MM:SS");
      c.kind = ScriptCommand::Kind::Now;
      if (!parseLocalMoment(w[2], c.moment)) fail("'" + w[2] + "' is not a local date and time YYYY-MM-DDTHH:MM:SS");
    } else if (verb == "seed") {
      need(3, "seed <whole number>");
      c.kind = ScriptCommand::Kind::Seed;
      const std::string& v = w[2];
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), c.seed);
      if (ec != std::errc() || end != v.data() + v.size())
        fail("'" + v + "' is not a seed (a whole number, 0 or more)");
      // The random numbers start from it before the first scene loads.
      if (c.time != 0) fail("'seed' is written at time 0: it is the seed the run starts from");
    } else if (verb == "end") {
      need(2, "end");
      c.kind = ScriptCommand::Kind::End;
    } else if (verb == "loadout") {
      if (w.size() < 3) fail("'loadout' is written: <time> loadout <gun> [gun...]");
      c.kind = ScriptCommand::Kind::Loadout;
      c.guns.assign(w.begin() + 2, w.end());
    } else if (verb == "include") {
      need(3, "include <file>");
      c.kind = ScriptCommand::Kind::Include;
      c.name = w[2];
    } else {
      fail("unknown command '" + verb +
           "' (press, down, up, axis, hold, release, tap, key, look, call, print, now, seed, loadout, include, end)");
    }
    std::string shown;
    for (std::size_t i = 1; i < w.size(); ++i) {
      if (i > 1) shown += ' ';
      shown += split[i].quoted ? '"' + w[i] + '"' : w[i];
    }
    c.text = shown;
    out.push_back(std::move(c));
  }
  return out;
}

namespace {

// Scripts may include each other; deeper than this is a loop.
constexpr int kMaxIncludeDepth = 8;
// A script is a text file of commands: a day of recorded play is far below this.
constexpr std::uintmax_t kMaxScriptBytes = std::uintmax_t{64} * 1024 * 1024;

std::string readScriptFile(const std::string& path) {
  // Scripted runs that ship with the game are read where the scenes are (a folder, or the copy built in).
  if (!GameFiles::isEmbedded(path)) {
    // A folder would read as an empty script with no commands; a pipe or a device (/dev/zero)
    // would be read until memory runs out, or waited on forever.
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(st)) throw ScriptError(printable(path) + ": is a folder, not a script file");
    if (std::filesystem::exists(st)) {
      if (!std::filesystem::is_regular_file(st))
        throw ScriptError(printable(path) + ": is not a regular file, not a script file");
      std::string text, error;
      if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > kMaxScriptBytes)
        throw ScriptError(printable(path) + ": is " + std::to_string(size) + " bytes; a script file is at most 64 MB");
      // Read so that a file swapped for a pipe meanwhile is refused rather than waited on.
      if (readWholeFile(path, text, &error, kMaxScriptBytes) == FileRead::Ok) return text;
      if (!error.empty()) throw ScriptError(printable(path) + ": cannot be read (" + error + ")");
    }
  }
  const std::optional<std::string> text = GameFiles::read(path);
  if (!text) throw ScriptError(printable(path) + ": cannot be read");
  return *text;
}

// Whether `inner` lies in the folder `outer` or below it (both already made absolute).
bool withinFolder(const std::filesystem::path& outer, const std::filesystem::path& inner) {
  auto o = outer.begin(), i = inner.begin();
  for (; o != outer.end() && !o->empty(); ++o, ++i)
    if (i == inner.end() || *o != *i) return false;
  return true;
}

// An included file is named from the folder of the script that includes it, and lies in that
// folder or below it: an include never reads a file that is not one of the script's own.
std::string besideScript(const std::string& script, const std::string& name) {
  const std::filesystem::path relative(name);
  bool leaves = name.empty() || relative.is_absolute() || GameFiles::isEmbedded(name);
  for (const std::filesystem::path& part : relative)
    if (part == "..") leaves = true;
  if (leaves)
    throw ScriptError("'" + printable(name) +
                      "' is not in the script's folder (an include names a file beside the script or below it)");
  const std::size_t slash = script.rfind('/');
  const std::string path = slash == std::string::npos ? name : script.substr(0, slash + 1) + name;
  if (GameFiles::isEmbedded(path)) return path;
  // A link inside the folder may still lead out of it.
  std::error_code ec;
  const std::filesystem::path folder =
      std::filesystem::weakly_canonical(slash == std::string::npos ? "." : script.substr(0, slash + 1), ec);
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
  if (!ec && !folder.empty() && !withinFolder(folder, target))
    throw ScriptError("'" + printable(name) + "' leads out of the script's folder (through a link)");
  return path;
}

// What one load of a script reads: each file once, and no more commands than kMaxScriptCommands
// in all, so that includes fanning out cannot grow without bound.
struct Expansion {
  std::map<std::string, std::vector<ScriptCommand>> files;
  std::size_t commands = 0;
};

// Puts each included file's commands in place of its `include`, timed from the include's time.
std::vector<ScriptCommand> expandIncludes(std::vector<ScriptCommand> commands, const std::string& file, int depth,
                                          Expansion& x) {
  std::vector<ScriptCommand> out;
  for (ScriptCommand& c : commands) {
    const std::string where = printable(file + ":" + std::to_string(c.line) + ": ");
    if (c.kind != ScriptCommand::Kind::Include) {
      if (++x.commands > kMaxScriptCommands)
        throw ScriptError(where + "the script and its includes come to more than " +
                          std::to_string(kMaxScriptCommands) + " commands");
      out.push_back(std::move(c));
      continue;
    }
    if (depth >= kMaxIncludeDepth)
      throw ScriptError(where + "includes nest deeper than " + std::to_string(kMaxIncludeDepth) + " (a loop?)");
    std::vector<ScriptCommand> inner;
    try {
      const std::string path = besideScript(file, c.name);
      auto known = x.files.find(path);
      if (known == x.files.end()) known = x.files.emplace(path, parseScript(readScriptFile(path), path)).first;
      inner = expandIncludes(known->second, path, depth + 1, x);
    } catch (const ScriptError& e) {
      throw ScriptError(where + e.what());
    }
    for (ScriptCommand& ic : inner) {
      ic.time += c.time;
      out.push_back(std::move(ic));
    }
  }
  // The lines after an include may fall due among the included ones.
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
  return out;
}

}  // namespace

void ScriptedInput::load(const std::string& path) { loadText(readScriptFile(path), path); }

void ScriptedInput::loadText(std::string_view text, const std::string& file) {
  Expansion expansion;
  commands_ = expandIncludes(parseScript(text, file), file, 0, expansion);
  next_ = 0;
}

void ScriptedInput::clear() {
  // The list and the index are reset together: pending subtracts them as unsigned numbers, and a
  // next_ beyond the size would wrap to a huge count.
  commands_.clear();
  next_ = 0;
}

void ScriptedInput::runDue(double now) {
  // The 1e-9 absorbs rounding in a summed clock: eight steps of 0.1 give 0.7999999999999999, which
  // must still count as 0.8.
  while (next_ < commands_.size() && commands_[next_].time <= now + 1e-9) {
    // Copied, with next_ already moved on, because apply calls out to handlers. If one of them
    // loads or clears the script, a reference into commands_ would dangle.
    const ScriptCommand c = commands_[next_++];
    Log::info("script: " + c.text);
    recordLine(c.text);
    apply(c);
  }
}

void ScriptedInput::frameBegin() {
  Runtime* r = Runtime::currentOrNull();
  if (!r) return;
  // Kept for the recording, which may be finished when there is no current Runtime left to ask for
  // the time.
  lastFrameTime_ = r->time().realTime;
  Clock::followRunTime(r->time().realTime);
  // Comes before runDue so that it looks at the devices before this frame's scripted keys are
  // pressed; afterwards, such a key could be recorded a second time as the player's.
  if (observer) observer();
  runDue(r->time().realTime);
  if (!liveSource) return;
  std::vector<std::string> lines;
  liveSource(lines);
  for (const std::string& line : lines)
    if (!runLine(line)) Log::warning("script: cannot run '" + line + "'");
}

bool ScriptedInput::runLine(std::string_view line) {
  std::vector<ScriptCommand> parsed;
  try {
    // The 0 only satisfies the parser, as apply ignores the time. An empty or comment-only line
    // leaves the 0 alone, which fails to parse and gives false. An include parses but is not
    // expanded here: apply warns about it and the result is still true.
    parsed = parseScript("0 " + std::string(line));
  } catch (const ScriptError&) {
    return false;
  }
  for (const ScriptCommand& c : parsed) {
    Log::info("script: " + c.text);
    recordLine(c.text);
    apply(c);
  }
  return !parsed.empty();
}

std::optional<long long> ScriptedInput::startMoment() const {
  for (const ScriptCommand& c : commands_) {
    // The list is sorted, so no command at time 0 can follow. Of several now commands at 0, the
    // first is returned.
    if (c.time > 0) break;
    if (c.kind == ScriptCommand::Kind::Now) return c.moment;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ScriptedInput::startSeed() const {
  std::optional<std::uint64_t> seed;
  for (const ScriptCommand& c : commands_) {
    if (c.time > 0) break;
    if (c.kind == ScriptCommand::Kind::Seed) seed = c.seed;
  }
  return seed;
}

bool ScriptedInput::record(const std::string& path, const std::string& header) {
  auto out = std::make_unique<std::ofstream>(path, std::ios::trunc);
  if (!*out) return false;
  // Every line of the header is a comment, whatever the command line held: a line break or a
  // carriage return inside an argument must not start a command of the replay.
  std::size_t from = 0;
  for (;;) {
    const std::size_t lineEnd = header.find('\n', from);
    // (The command line comes with its control bytes written out already; what else came raw is.)
    std::string line;
    for (const char c : std::string_view(header).substr(from, lineEnd - from))
      line += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? escapeControlBytes(std::string_view(&c, 1))
                                                                : std::string(1, c);
    *out << (line.starts_with('#') ? "" : "# ") << line << "\n";
    if (lineEnd == std::string::npos) break;
    from = lineEnd + 1;
  }
  out->flush();
  record_ = std::move(out);
  return true;
}

// Needs a current Runtime and replaces any observer set before. The hooks hold this, controls and
// device as plain pointers, so they must not be called once those objects are gone. They may be
// installed before record, since recordLine drops lines while no file is open.
void ScriptedInput::recordPlayerDevices() {
  Runtime& r = Runtime::current();
  Controls* controls = r.system<Controls>();
  Device* device = &r.device();
  observer = [this, controls, device] {
    std::vector<std::string> lines;
    if (controls) controls->deviceChanges(lines);
    for (int code : device->keysDown()) lines.push_back("key " + std::to_string(code));
    for (const std::string& line : lines) recordLine(line);
  };
  if (ui::UIInput* ui = r.system<ui::UIInput>())
    ui->onPointerAction = [this](const std::string& line) { recordLine(line); };
}

void ScriptedInput::finishRecording() {
  if (!record_) return;
  // When an end command ran, its line was recorded before ended_ was set, so none is added here.
  // Resetting record_ then closes the file and makes a second call do nothing.
  if (!ended_) recordLine("end", lastFrameTime_);
  record_.reset();
}

void ScriptedInput::recordLine(const std::string& text) {
  Runtime* r = Runtime::currentOrNull();
  recordLine(text, r ? r->time().realTime : lastFrameTime_);
}

void ScriptedInput::recordLine(const std::string& text, double now) {
  if (!record_) return;
  // Floored to the microsecond: the command then falls due in the very frame it ran in.
  char stamp[32];
  // 1.2345678 is written as 1.234567; rounded to 1.234568 it would lie after its own frame and run
  // one frame late on replay.
  std::snprintf(stamp, sizeof stamp, "%.6f", std::floor(now * 1e6) / 1e6);
  // Line by line, so a run that crashes still leaves its recording behind.
  *record_ << stamp << ' ' << text << '\n' << std::flush;
}

void ScriptedInput::frameEnd() {
  Runtime* r = Runtime::currentOrNull();
  if (!r) return;
  // Released here and not in apply, so that a key pressed at the start of the frame stays down
  // until its end.
  for (int code : keysToRelease_) r->device().releaseKey(code);
  keysToRelease_.clear();
}

void ScriptedInput::apply(const ScriptCommand& c) {
  Runtime& r = Runtime::current();
  Controls* controls = r.system<Controls>();
  switch (c.kind) {
    case ScriptCommand::Kind::Press:
    case ScriptCommand::Kind::Down:
    case ScriptCommand::Kind::Up: {
      ui::UIInput* ui = r.system<ui::UIInput>();
      if (!ui)
        Log::warning("script: no interface to press '" + c.name + "' on");
      else if (c.kind == ScriptCommand::Kind::Press)
        ui->pressButtonNamed(c.name);
      else if (c.kind == ScriptCommand::Kind::Down)
        ui->pointerDownOnNamed(c.name);
      else
        ui->pointerUpOnNamed(c.name);
      break;
    }
    case ScriptCommand::Kind::Axis:
      if (controls) controls->setScriptAxis(c.name, c.x);
      break;
    case ScriptCommand::Kind::Hold:
      if (controls) controls->setScriptButton(c.name, true);
      break;
    case ScriptCommand::Kind::Release:
      if (controls) controls->setScriptButton(c.name, false);
      break;
    case ScriptCommand::Kind::Tap:
      if (controls) controls->tapScriptButton(c.name);
      break;
    case ScriptCommand::Kind::Key:
      r.device().pressKey(c.code);
      keysToRelease_.push_back(c.code);
      break;
    case ScriptCommand::Kind::Look:
      if (controls) controls->scriptLook(c.x, c.y);
      break;
    case ScriptCommand::Kind::Call: {
      SceneObject* o = r.find(c.name);
      if (!o) {
        Log::warning("script: no active object named '" + c.name + "'");
        break;
      }
      Binding b;
      b.target = ObjectRef(o);
      b.call = c.op;
      b.arg = c.arg;
      // "DamageManager.Damage" reaches that component only, where several answer to the name.
      if (const auto dot = c.op.find('.'); dot != std::string::npos) {
        b.component = c.op.substr(0, dot);
        b.call = c.op.substr(dot + 1);
        if (!TypeInfo::find(b.component)) {
          Log::warning("script: '" + c.name + "' has no " + b.component);
          break;
        }
      }
      if (!b.invoke()) Log::warning("script: '" + c.name + "' has no operation " + c.op + " for that argument");
      break;
    }
    case ScriptCommand::Kind::Print:
      print(c);
      break;
    case ScriptCommand::Kind::Now:
      Clock::runFrom(c.moment, r.time().realTime);
      break;
    case ScriptCommand::Kind::Seed:
      // Taken when the run starts (startSeed); here it is only logged and recorded.
      break;
    case ScriptCommand::Kind::End:
      ended_ = true;
      r.device().quit();
      break;
    case ScriptCommand::Kind::Loadout:
      if (onLoadout)
        onLoadout(c.guns);
      else
        Log::warning("script: nothing hands out a loadout in this run");
      break;
    case ScriptCommand::Kind::Include:
      // Only a script file includes another, when it is loaded.
      Log::warning("script: '" + c.text + "' includes nothing while the run goes");
      break;
  }
}

namespace {

// The label of an object: its own text, else the first shown text among its children (a
// button's caption).
const ui::Text* labelOf(SceneObject& o) {
  if (const ui::Text* t = o.get<ui::Text>()) return t;
  return o.getInChildren<ui::Text>();
}

}  // namespace

// Without c.op the label's text is logged, with it one field, as in print: GameMaster
// GameMaster.currentGameTime = 55. Each failed lookup logs its own warning and returns, so the
// steps below it can use the pointer it was after.
void ScriptedInput::print(const ScriptCommand& c) {
  const std::string head = "print: " + c.name;
  SceneObject* o = Runtime::current().find(c.name);
  if (!o) {
    Log::warning(head + ": no active object named '" + c.name + "'");
    return;
  }
  std::string value;
  if (c.op.empty()) {
    const ui::Text* label = labelOf(*o);
    if (!label) {
      Log::warning(head + ": '" + c.name + "' has no label");
      return;
    }
    fieldshow::quoted(value, label->text);
    Log::info(head + " = " + value);
    return;
  }
  const std::string typeName = c.op.substr(0, c.op.find('.'));
  // The + 1 skips the dot: GameMaster has 10 characters, so the field name starts at index 11.
  const std::string fieldName = c.op.substr(typeName.size() + 1);
  const TypeInfo* type = TypeInfo::find(typeName);
  Component* comp = type ? o->get(*type) : nullptr;
  if (!comp) {
    Log::warning(head + " " + c.op + ": '" + c.name + "' has no " + typeName);
    return;
  }
  const FieldInfo* field = comp->type().field(fieldName);
  if (!field) {
    Log::warning(head + " " + c.op + ": " + typeName + " has no field " + fieldName);
    return;
  }
  if (!field->show || !field->show(*comp, value)) {
    Log::warning(head + " " + c.op + ": the field cannot be shown");
    return;
  }
  Log::info(head + " " + c.op + " = " + value);
}

// out is written only on success, so a caller's value survives a mistyped date.
bool parseLocalMoment(std::string_view text, long long& out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  char tail = 0;
  const std::string t(text);
  // tail catches text after the seconds: one more character makes seven conversions instead of
  // six.
  if (std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail) != 6) return false;
  // The length of 19 enforces leading zeros, which sscanf does not: 2026-1-5T08:00:00 yields six
  // numbers but has only 17 characters.
  if (t.size() != 19 || y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59)
    return false;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = se;
  // -1 lets mktime work out whether daylight saving applies on that date; 0 would put summer times
  // an hour off where it does.
  tm.tm_isdst = -1;
  // mktime rewrites tm as it normalises: 30 February 2026 comes back as 2 March, with tm_mon 2
  // instead of 1, which the comparison below catches.
  const std::time_t s = std::mktime(&tm);
  // mktime moves a day past the month's end into the next month: such a date was mistyped.
  if (s == static_cast<std::time_t>(-1) || tm.tm_mday != d || tm.tm_mon != mo - 1) return false;
  out = static_cast<long long>(s);
  return true;
}

// Uses the local time zone as parseLocalMoment does, so the text reads back to the same moment,
// except possibly in the hour that repeats when clocks go back.
std::string formatLocalMoment(long long seconds) {
  const std::time_t s = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&s, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return buf;
}

}  // namespace sky
