#pragma once
// The debug log: one line per message, texts exactly as the scripts give them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  // Writes one debug line.
  static void info(std::string_view line);
  // Writes one warning line (a problem the game survives).
  static void warning(std::string_view line);
  // Writes one error line (a broken file or call).
  static void error(std::string_view line);

  // Replaces where lines go (the command line prints them; default: stdout).
  static void setSink(Sink sink);
  // Silences the default sink (tests still capture).
  static void setQuiet(bool quiet);
  // Also hands every line to SDL's log, whatever the sink: on a phone that is the system log, where
  // standard output goes nowhere. On by default on Android only, so the desktop's output stays as is.
  static void setSystemLog(bool on);
};

// `text` with its control bytes written out (\n, \r, \t, \xNN for the others, and \\ for a
// backslash), so that it stays on one line and a terminal shows it rather than acting on it.
std::string escapeControlBytes(std::string_view text);

// Records every line written while it lives (tests read the log through it).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every captured line, oldest first.
  const std::vector<std::string>& lines() const { return lines_; }
  // How many captured lines equal `line` exactly.
  int count(std::string_view line) const;
  // Whether some captured line contains `part`.
  bool contains(std::string_view part) const;
  // Forgets what was captured so far.
  void clear() { lines_.clear(); }
  // Records one line (the log calls it).
  void append(std::string_view line) { lines_.emplace_back(line); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace sky
