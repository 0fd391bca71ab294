#pragma once
// The game executable started from a check the way a player or a script starts it: through the
// shell, its standard output and error read together, its exit code kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skytest {

struct GameRun {
  int code = -1;       // the exit code; -1 when it did not exit by itself
  std::string output;  // stdout and stderr together
};

// `arg` in single quotes for the shell, quotes inside it kept.
std::string shellQuoted(const std::string& arg);

// Runs `command` through the shell and reads all it writes to its standard output.
GameRun runShell(const std::string& command);

// (The test programs that start the game are built with its path.)
#ifdef SKYHUNT_GAME_BINARY
// The game with each of `args` quoted and nothing on its input; `env` goes in front of the
// command ("NAME='value' ").
inline GameRun runGame(const std::vector<std::string>& args, const std::string& env = "") {
  std::string cmd = env + shellQuoted(SKYHUNT_GAME_BINARY);
  for (const std::string& a : args) cmd += " " + shellQuoted(a);
  return runShell(cmd + " 2>&1 </dev/null");
}

// The game with `args` as written in a shell line (the caller quotes them); `env` as above.
inline GameRun runGameLine(const std::string& env, const std::string& args) {
  return runShell(env + shellQuoted(SKYHUNT_GAME_BINARY) + " " + args + " 2>&1");
}

// A run that must succeed: the game with `args` as in runGameLine; its output.
inline std::string gameOutput(const std::string& args) {
  const std::string cmd = shellQuoted(SKYHUNT_GAME_BINARY) + " " + args + " 2>&1";
  const GameRun r = runShell(cmd);
  EXPECT_EQ(r.code, 0) << cmd << "\n" << r.output;
  return r.output;
}
#endif

}  // namespace skytest
