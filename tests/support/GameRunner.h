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

// What goes in front of a program this check starts (the game, or the test program itself again):
// the emulator on a cross-build, nothing on the desktop.
inline std::string programRunner() { return std::string(SKYHUNT_PROGRAM_RUNNER) + " "; }

// (The test programs that start the game are built with its path.)
#ifdef SKYHUNT_GAME_BINARY
// The game's command, ready for the shell. Under an emulator the game is told it too, for the runs
// its level report starts.
inline std::string gameCommand() {
  const std::string runner = SKYHUNT_PROGRAM_RUNNER;
  const std::string under = runner.empty() ? "" : "env SKYHUNT_RUN_UNDER=" + shellQuoted(runner) + " ";
  return under + programRunner() + shellQuoted(SKYHUNT_GAME_BINARY);
}

// The game with each of `args` quoted and nothing on its input; `env` goes in front of the
// command ("NAME='value' ").
inline GameRun runGame(const std::vector<std::string>& args, const std::string& env = "") {
  std::string cmd = env + gameCommand();
  for (const std::string& a : args) cmd += " " + shellQuoted(a);
  return runShell(cmd + " 2>&1 </dev/null");
}

// The game with `args` as written in a shell line (the caller quotes them); `env` as above.
inline GameRun runGameLine(const std::string& env, const std::string& args) {
  return runShell(env + gameCommand() + " " + args + " 2>&1");
}

// A run that must succeed: the game with `args` as in runGameLine; its output.
inline std::string gameOutput(const std::string& args) {
  const std::string cmd = gameCommand() + " " + args + " 2>&1";
  const GameRun r = runShell(cmd);
  EXPECT_EQ(r.code, 0) << cmd << "\n" << r.output;
  return r.output;
}
#endif

}  // namespace skytest
