#pragma once
// Runs Godot 3.2's headless build (Debian's godot3-server) on a GDScript written for the occasion
// and reads back the figures it prints, so that a bench can show Godot's time for the same work
// from the same run. The script lives in the run's scratch folder only.
#include <cstdio>
#include <cstdlib>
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

// The herd of BenchScene.h in GDScript: a SceneTree script's head with the seeker (the same step:
// normalise the way, step along it, a new target on arrival), the census (counts the "Animal"
// group every frame) and `load_herd()`, which reads `herdJson` and builds the nodes (name, group,
// place, turn, target) under the root. `rest` follows: at least `_init()`.
inline std::string herdScript(const std::string& herdJson, const std::string& rest) {
  std::string head = R"(extends SceneTree

class Seeker extends Spatial:
	var target = Vector3()
	func _process(delta):
		var way = target - translation
		var left = way.length()
		var step = 3.0 * delta
		if left <= step:
			translation = target
			target = Vector3(fmod(target.z * 7.31 + 13.7, 100.0), 0.0, fmod(target.x * 3.77 + 29.3, 100.0))
		else:
			translation += way * (step / left)

class Census extends Node:
	var animals = 0
	func _process(delta):
		animals = get_tree().get_nodes_in_group("Animal").size()

func vec(a):
	return Vector3(a[0], a[1], a[2])

func build(o):
	var node = Spatial.new()
	for c in o.get("components", []):
		if c["type"] == "BenchSeeker":
			node = Seeker.new()
			node.target = vec(c["target"])
		elif c["type"] == "BenchCensus":
			node.add_child(Census.new())
	node.name = o["name"]
	if o.has("tag"):
		node.add_to_group(o["tag"])
	if o.has("position"):
		node.translation = vec(o["position"])
	if o.has("rotation"):
		node.rotation_degrees = vec(o["rotation"])
	for child in o.get("children", []):
		node.add_child(build(child))
	return node

func load_herd():
	var f = File.new()
	f.open("HERD_JSON", File.READ)
	var text = f.get_as_text()
	f.close()
	var parsed = JSON.parse(text)
	var roots = []
	for o in parsed.result["objects"]:
		var n = build(o)
		get_root().add_child(n)
		roots.append(n)
	return roots

)";
  head.replace(head.find("HERD_JSON"), 9, herdJson);
  return head + rest;
}

}  // namespace godotbaseline
