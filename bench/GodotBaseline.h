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

// Runs `script` (GDScript source, a SceneTree script) and returns what it printed, line by line.
// Godot's own settings and logs go to the scratch folder, which is also its res:// folder.
inline std::vector<std::string> runLines(const std::string& scratch, const std::string& script) {
  const std::string path = scratch + "/baseline.gd";
  std::ofstream(path) << script;
  const std::string command = "cd '" + scratch + "' && XDG_DATA_HOME='" + scratch + "' XDG_CONFIG_HOME='" + scratch +
                              "' timeout 300 godot3-server --no-window -s '" + path + "' 2>/dev/null";
  std::vector<std::string> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return lines;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) lines.emplace_back(line);
  ::pclose(pipe);
  return lines;
}

// The numbers of the printed lines that start with `marker`, in order.
inline std::vector<double> valuesAfter(const std::vector<std::string>& lines, const std::string& marker) {
  std::vector<double> values;
  for (const std::string& text : lines) {
    if (text.rfind(marker, 0) != 0) continue;
    std::istringstream in(text.substr(marker.size()));
    double v;
    if (in >> v) values.push_back(v);
  }
  return values;
}

// Runs `script` and returns the numbers of every output line that starts with `marker`, in order.
inline std::vector<double> run(const std::string& scratch, const std::string& script, const std::string& marker) {
  return valuesAfter(runLines(scratch, script), marker);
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

// The same herd for Godot's own scene loader: the seeker and the census as script files of their
// own in `scratch` (a packed scene refers to its scripts by path), groups kept in the scene, and
// `pack_herd(path)`, which builds the herd from the JSON once and saves it as a packed scene, text
// (.tscn) or binary (.scn) by the file's ending. `rest` follows.
inline std::string herdPackingScript(const std::string& scratch, const std::string& herdJson, const std::string& rest) {
  std::string head = herdScript(herdJson, "");
  auto cut = [&head](const std::string& from, const std::string& to) {
    const auto a = head.find(from), b = head.find(to, a);
    std::string body = head.substr(a, b - a);
    head.erase(a, b - a);
    return body;
  };
  auto unindent = [](std::string body) {
    std::string out;
    std::istringstream in(body);
    for (std::string line; std::getline(in, line);) out += (line.rfind('\t', 0) == 0 ? line.substr(1) : line) + "\n";
    return out;
  };
  std::string seeker = cut("class Seeker extends Spatial:\n", "class Census");
  std::string census = cut("class Census extends Node:\n", "func vec");
  seeker.erase(0, seeker.find('\n') + 1);
  census.erase(0, census.find('\n') + 1);
  std::ofstream(scratch + "/seeker.gd") << "extends Spatial\n" << unindent(seeker).replace(0, 3, "export var");
  std::ofstream(scratch + "/census.gd") << "extends Node\n" << unindent(census);
  auto swap = [&head](const std::string& from, const std::string& to) {
    head.replace(head.find(from), from.size(), to);
  };
  swap("Seeker.new()", "load(\"res://seeker.gd\").new()");
  swap("Census.new()", "load(\"res://census.gd\").new()");
  swap("node.add_to_group(o[\"tag\"])", "node.add_to_group(o[\"tag\"], true)");
  return head + R"(func own(node, owner):
	for c in node.get_children():
		c.owner = owner
		own(c, owner)

func pack_herd(path):
	var herd = load_herd()[0]
	get_root().remove_child(herd)
	own(herd, herd)
	var packed = PackedScene.new()
	packed.pack(herd)
	ResourceSaver.save(path, packed)
	herd.free()

)" + rest;
}

}  // namespace godotbaseline
