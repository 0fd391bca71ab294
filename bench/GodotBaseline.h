#pragma once
// Runs Godot 3.2's headless build (Debian's godot3-server) on a GDScript written for the occasion
// and reads back the figures it prints, so that a bench can show Godot's time for the same work
// from the same run. The script lives in the run's scratch folder only.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace godotbaseline {

inline bool available() { return std::system("command -v godot3-server >/dev/null 2>&1") == 0; }

// Runs `script` (GDScript source, a SceneTree script) and returns the numbers of every output line
// that starts with `marker`, in order. Godot's own settings and logs go to the scratch folder.
inline std::vector<double> run(const std::string& scratch, const std::string& script, const std::string& marker) {
  const std::string path = scratch + "/baseline.gd";
  std::ofstream(path) << script;
  const std::string command = "cd '" + scratch + "' && XDG_DATA_HOME='" + scratch + "' XDG_CONFIG_HOME='" + scratch +
                              "' timeout 300 godot3-server --no-window -s '" + path + "' 2>/dev/null";
  std::vector<double> values;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return values;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    const std::string text(line);
    if (text.rfind(marker, 0) != 0) continue;
    std::istringstream in(text.substr(marker.size()));
    double v;
    if (in >> v) values.push_back(v);
  }
  ::pclose(pipe);
  return values;
}

}  // namespace godotbaseline
