#pragma once
namespace sky {
// Runs the command line: the game (window or headless) or the save tools.
int runApp(int argc, char** argv);
}  // namespace sky
