#pragma once
// "skyhunt save show|check [--data-dir DIR]": lets support staff read a player's bird-line save.
#include <ostream>
#include <string>
#include <vector>

namespace sky {

// Runs the save command; `args` are the words after "save". Prints to `out`, errors to `err`.
// Returns 0 when the save is sound or there is none yet, 1 when it is damaged or unreadable,
// 2 for bad arguments.
int runSaveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sky
