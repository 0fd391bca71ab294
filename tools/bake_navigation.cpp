// Build step: bakes the navigation meshes of the shipped scenes, so that no hunt bakes its ground
// while it loads, and writes them as a C++ source that hands them to the game (a phone carries
// them inside its library). Each scene of the build list with a NavigationGround is loaded as the
// game loads it; the game's own cache, kept in WORK_DIR between builds, means a build bakes only
// the ground that changed. OUTPUT.cpp is rewritten only when its text changes, STAMP always.
// Usage: skyhunt_bake_navigation SCENES_DIR WORK_DIR OUTPUT.cpp STAMP
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/SoundLibrary.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/navigation/Navigation.h"

namespace fs = std::filesystem;

namespace {

bool hasGround(const std::vector<sky::ObjectDesc>& objects) {
  for (const sky::ObjectDesc& o : objects) {
    for (const sky::ComponentDesc& c : o.components)
      if (c.type && c.type->name == "NavigationGround") return true;
    if (hasGround(o.children)) return true;
  }
  return false;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bytes as string literals, 96 to a line: letters and digits as they are, the rest as three-digit
// octal escapes (which never run into a following digit). Compiles far faster than a list of numbers.
std::string literal(const std::string& bytes) {
  std::string out = "    \"";
  int column = 0;
  char cell[8];
  for (unsigned char b : bytes) {
    if (std::isalnum(b)) {
      out += static_cast<char>(b);
    } else {
      std::snprintf(cell, sizeof cell, "\\%03o", b);
      out += cell;
    }
    if (++column == 96) {
      out += "\"\n    \"";
      column = 0;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: skyhunt_bake_navigation SCENES_DIR WORK_DIR OUTPUT.cpp STAMP\n");
    return 2;
  }
  const std::string scenesDir = argv[1];
  const fs::path work = argv[2], output = argv[3], stamp = argv[4];
  sky::Log::setQuiet(true);
  // The bake needs the scenes' ground, not their sound: every sound is made silent and empty.
  sky::SoundLibrary& sounds = sky::SoundLibrary::instance();
  for (const std::string& name : sounds.names()) sounds.add(name, [] { return std::vector<float>{}; });
  fs::create_directories(work);
  sky::DataDir::set(work.string());

  std::map<std::uint64_t, std::string> meshes;  // key -> the scenes that walk it
  sky::RuntimeOptions options;
  options.headless = true;
  options.scenesDir = scenesDir;
  std::vector<std::string> names;
  {
    sky::Runtime probe(options);
    names = probe.scenes().buildList();
  }
  for (const std::string& name : names) {
    try {
      if (!hasGround(sky::Scenes::parseFile(scenesDir + "/" + name + ".json", name)->objects)) continue;
      sky::Runtime runtime(options);
      runtime.scenes().loadNow(name);
      const auto* nav = runtime.system<sky::NavigationSystem>();
      if (!nav || !nav->mesh()) {
        std::fprintf(stderr, "bake_navigation: scene %s has a NavigationGround but nothing walkable\n", name.c_str());
        continue;
      }
      const sky::NavBuildReport& r = nav->lastBuild();
      std::string& who = meshes[r.key];
      who += (who.empty() ? "" : ", ") + name;
      std::printf("bake_navigation: %-12s %016llx %s (%.0f ms)\n", name.c_str(), static_cast<unsigned long long>(r.key),
                  r.fromCache ? "unchanged" : "baked", r.seconds * 1000);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bake_navigation: %s\n", e.what());
      return 1;
    }
  }

  std::string text =
      "// Written by tools/bake_navigation.cpp: the navigation meshes of the shipped scenes.\n"
      "#include \"platform/navigation/Navigation.h\"\n\nnamespace sky {\nnamespace {\n";
  std::string table;
  std::set<std::string> kept;
  int n = 0;
  for (const auto& [key, who] : meshes) {
    char file[32];
    std::snprintf(file, sizeof file, "%016llx.nav", static_cast<unsigned long long>(key));
    kept.insert(file);
    const std::string bytes = readFile(fs::path(sky::NavigationSystem::cacheFolder()) / file);
    if (bytes.empty()) {
      std::fprintf(stderr, "bake_navigation: the mesh of %s was not cached\n", who.c_str());
      return 1;
    }
    text += "// " + who + "\nconst char kMesh" + std::to_string(n) + "[] =\n" + literal(bytes) + ";\n";
    table += "    {0x" + std::string(file, 16) + "ull, reinterpret_cast<const unsigned char*>(kMesh" +
             std::to_string(n) + "), " + std::to_string(bytes.size()) + "},\n";
    ++n;
  }
  if (n > 0)
    text += "const ShippedNavMesh kMeshes[] = {\n" + table +
            "};\nconst bool shipped = (NavigationSystem::ship(kMeshes, " + std::to_string(n) + "), true);\n";
  text += "}  // namespace\n}  // namespace sky\n";

  // Meshes of ground that is no longer shipped are dropped from the work folder.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(sky::NavigationSystem::cacheFolder(), ec))
    if (!kept.count(entry.path().filename().string())) fs::remove(entry.path(), ec);

  if (readFile(output) != text) {
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      std::fprintf(stderr, "bake_navigation: cannot write %s\n", output.string().c_str());
      return 1;
    }
  }
  std::ofstream(stamp, std::ios::trunc) << n << " meshes\n";
  return 0;
}
