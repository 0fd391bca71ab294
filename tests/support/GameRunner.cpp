/*
 * Runs a shell command to its end, collecting its output and exit code, and quotes arguments for
 * such commands.
 */
#include "GameRunner.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace skytest {

std::string shellQuoted(const std::string& arg) {
  std::string out = "'";
  // A quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (const char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

GameRun runShell(const std::string& command) {
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return {-1, "cannot start " + command};
  GameRun r;
  std::array<char, 4096> buf;
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) r.output.append(buf.data(), n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace skytest
