#pragma once
// What the frame and scene-load benchmarks share: a herd of seekers written to a scene file (all
// under one parent), the seekers' "move toward a target, pick a new one on arrival" step, and a
// scratch folder for the run.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace benchscene {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpeed = 3.0f;  // metres per second
constexpr int kTagEvery = 10;   // every tenth seeker carries "Animal"

// A new target on arrival, spread over a 100 m square without a random generator (both sides of
// a comparison then walk the very same paths).
inline sky::Vec3 nextTarget(const sky::Vec3& t) {
  return sky::Vec3(std::fmod(t.z * 7.31f + 13.7f, 100.0f), 0.0f, std::fmod(t.x * 3.77f + 29.3f, 100.0f));
}
inline sky::Vec3 targetFor(int i) {
  return sky::Vec3(static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100 % 100));
}
inline sky::Vec3 startFor(int i) { return sky::Vec3(50.0f, 0.0f, 50.0f) - 0.3f * targetFor(i); }

// One seeker's step: the same work an engine's script does (normalise the way, step along it,
// pick a new target on arrival). Returns the new position.
inline sky::Vec3 seek(const sky::Vec3& position, sky::Vec3& target, float dt) {
  const sky::Vec3 way = target - position;
  const float left = std::sqrt(way.x * way.x + way.y * way.y + way.z * way.z);
  const float step = kSpeed * dt;
  if (left <= step) {
    const sky::Vec3 arrived = target;
    target = nextTarget(target);
    return arrived;
  }
  return position + way * (step / left);
}

class Seeker : public sky::Component {
 public:
  sky::Vec3 target{0};
  void onStep() override {
    sky::Transform& t = transform();
    t.setLocalPosition(seek(t.localPosition(), target, sky::rt().time().gameDelta));
  }
};

// Counts the "Animal" objects once per frame, as the hunt driver does.
class Census : public sky::Component {
 public:
  int animals = 0;
  void onStep() override { animals = sky::rt().countWithTag("Animal"); }
};

inline const bool registered = [] {
  sky::registerComponent<Seeker>("BenchSeeker", [](auto& t) { t.field("target", &Seeker::target); });
  sky::registerComponent<Census>("BenchCensus", [](auto&) {});
  return true;
}();

// A folder for the run, removed at exit.
inline const std::string& scratch() {
  static const std::string* dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "skyhunt-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    auto* path = new std::string(std::move(pattern));
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratch(), ec);
    });
    return path;
  }();
  return *dir;
}

// Writes `folder`/Herd.json (n seekers under the object "Herd", which also holds the census) and
// a build list naming it. Each seeker has a name, a tag, a place, a turn and its target.
inline void writeHerd(const std::string& folder, int n) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/build.json") << "{\"scenes\": [\"Herd\"]}\n";
  std::ofstream out(folder + "/Herd.json");
  out << "{\n  \"objects\": [\n    {\"name\": \"Herd\", \"components\": [{\"type\": \"BenchCensus\"}], \"children\": "
         "[\n";
  char line[320];
  for (int i = 0; i < n; ++i) {
    const sky::Vec3 p = startFor(i), t = targetFor(i);
    std::snprintf(line, sizeof line,
                  "      {\"name\": \"Seeker %d\", \"tag\": \"%s\", \"position\": [%.3f, %.3f, %.3f], "
                  "\"rotation\": [0, %d, 0], \"components\": [{\"type\": \"BenchSeeker\", \"target\": [%.1f, %.1f, "
                  "%.1f]}]}%s\n",
                  i, i % kTagEvery == 0 ? "Animal" : "Untagged", p.x, p.y, p.z, (i * 37) % 360, t.x, t.y, t.z,
                  i + 1 < n ? "," : "");
    out << line;
  }
  out << "    ]}\n  ]\n}\n";
}

}  // namespace benchscene
