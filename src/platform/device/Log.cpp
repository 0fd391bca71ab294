/*
 * Copies each log line to the live captures, then to SDL's log if that is on, then to the sink or,
 * without one, to stdout. The three level calls share that path, and the settings and capture list
 * sit in one process-wide state. A separate helper rewrites control bytes as visible text.
 */
#include "platform/device/Log.h"

#include <SDL_log.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace sky {
namespace {

struct LogState {
  Log::Sink sink;
  bool quiet = false;
#ifdef __ANDROID__
  bool systemLog = true;
#else
  bool systemLog = false;
#endif
  // Not owned: a capture adds itself when built and removes itself when destroyed.
  std::vector<LogCapture*> captures;
};

// Built on first use, so logging during another source file's static initialisation finds it
// ready.
LogState& state() {
  static LogState s;
  return s;
}

void emit(LogLevel level, std::string_view line) {
  LogState& s = state();
  for (LogCapture* c : s.captures) c->append(line);
  if (s.systemLog) {
    const SDL_LogPriority priority = level == LogLevel::Info      ? SDL_LOG_PRIORITY_INFO
                                     : level == LogLevel::Warning ? SDL_LOG_PRIORITY_WARN
                                                                  : SDL_LOG_PRIORITY_ERROR;
    // Passed as an argument, never as the format, so a '%' in the line stays as it is.
    SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, priority, "%s", std::string(line).c_str());
  }
  // A sink replaces stdout entirely; quiet matters only without one.
  if (s.sink) {
    s.sink(level, line);
  } else if (!s.quiet) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
}

}  // namespace

void Log::info(std::string_view line) { emit(LogLevel::Info, line); }
void Log::warning(std::string_view line) { emit(LogLevel::Warning, line); }
void Log::error(std::string_view line) { emit(LogLevel::Error, line); }
void Log::setSink(Sink sink) { state().sink = std::move(sink); }
void Log::setQuiet(bool quiet) { state().quiet = quiet; }
void Log::setSystemLog(bool on) { state().systemLog = on; }

LogCapture::LogCapture() { state().captures.push_back(this); }
LogCapture::~LogCapture() {
  auto& c = state().captures;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

int LogCapture::count(std::string_view line) const {
  return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

bool LogCapture::contains(std::string_view part) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

std::string escapeControlBytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Unsigned, since a plain char may be negative: 0xC3 would then count as below 0x20 and UTF-8
    // text would be escaped.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      // Doubled, so a backslash followed by n in the text stays distinct from an escaped newline.
      out += "\\\\";
    } else if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      // High half first, always two digits: 0x1b takes kHex[1] and kHex[11], giving 1b.
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace sky
