#pragma once
// `skyhunt report levels|economy`: the bot over the bird levels, and the coin economy.
#include <ostream>
#include <string>
#include <vector>

namespace sky {

int runReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sky
