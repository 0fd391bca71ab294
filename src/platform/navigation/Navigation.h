#pragma once
// Walking on the baked ground. A scene that wants walkers puts a NavigationGround on its ground
// object; while the scene loads, the ground and every fixed collider of the scene are gathered and
// their content key looked up: among the meshes baked at build time for the shipped scenes (built
// into the game), then in the cache; only content found in neither is baked, and cached. The cache
// lives in the data folder, under cache/navigation/, one file per content key; it is never written
// beside the scene files.
//
// GroundAgent components walk that mesh: DetourCrowd steers them all together, once a frame,
// after the behaviours have set their goals.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/Physics.h"

class dtCrowd;

namespace sky {

class GroundAgent;

// The scene's walkable ground: bake settings and which layers' fixed colliders count.
class NavigationGround : public Component {
 public:
  float cellSize = 0.4f;
  float cellHeight = 0.2f;
  float agentHeight = 1.0f;
  float agentRadius = 0.4f;
  float maxClimb = 0.5f;
  float maxSlope = 40.0f;
  LayerSet layers = LayerSet::all();  // fixed colliders on these layers shape the ground
  bool useCache = true;

  NavBakeSettings settings() const;
  void onShow() override;
  void onDestroy() override;
};

// Static entry points for behaviours.
class Navigation {
 public:
  // The mesh point nearest `point` within `maxDistance`, if the scene has walkable ground there.
  static std::optional<Vec3> nearestPoint(const Vec3& point, float maxDistance);
  // The mesh point nearest `point` within `across` sideways and `upDown` above or below.
  static std::optional<Vec3> nearestPointBelowOrAbove(const Vec3& point, float across, float upDown);
  // Whether the scene's navigation mesh is ready.
  static bool ready();
};

// A mesh baked at build time: its content key and the bytes of its cache file.
struct ShippedNavMesh {
  std::uint64_t key = 0;
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
};

// How a mesh came to be, for benches and log lines.
struct NavBuildReport {
  bool shipped = false;    // baked at build time
  bool fromCache = false;  // read from the cache folder
  std::uint64_t key = 0;   // the content key of the scene's ground
  double seconds = 0;
  int triangles = 0;
  int polygons = 0;
  std::string cacheFile;
};

class NavigationSystem : public Subsystem {
 public:
  explicit NavigationSystem(Runtime& rt);
  ~NavigationSystem() override;

  void frameBegin() override;
  // The mesh is read (or baked) while the scene loads, so the first hunt frame carries none of it.
  void sceneLoaded() override;
  void frameEnd() override;

  // Gathers the scene's fixed geometry, then loads or bakes the mesh now (normally on the frame
  // after the ground appears). False when the scene has no ground or nothing is walkable.
  bool build();
  const NavMesh* mesh() const { return mesh_.get(); }
  const NavBuildReport& lastBuild() const { return report_; }
  dtCrowd* crowd() const { return crowd_; }
  // The folder the baked meshes are kept in.
  static std::string cacheFolder();
  // Gives the meshes baked at build time (the game's build does this once, before main).
  static void ship(const ShippedNavMesh* meshes, std::size_t count);
  // The build-time mesh of that content key, if the game has one.
  static const ShippedNavMesh* shippedMesh(std::uint64_t key);

  // Used by the components.
  void groundShown(NavigationGround& g);
  void groundGone(NavigationGround& g);
  void agentShown(GroundAgent& a);
  void agentHidden(GroundAgent& a);
  // Puts an agent into the crowd at its object's place (snapped onto the mesh); false off the mesh.
  bool place(GroundAgent& a);

 private:
  // The scene's fixed geometry, one piece per collider, in an order of their own content.
  std::vector<NavGeometry> gather() const;
  // The layers whose fixed colliders shape the ground.
  LayerSet groundLayers() const { return ground_ ? ground_->layers : LayerSet::all(); }
  void resetCrowd();
  void step(float dt);
  // Turns toward `want` by at most `maxDegrees`.
  static void turn(Transform& t, const Quat& want, float maxDegrees);

  Runtime& rt_;
  Ref<NavigationGround> ground_;
  bool built_ = false;
  std::shared_ptr<NavMesh> mesh_;
  dtCrowd* crowd_ = nullptr;
  std::vector<GroundAgent*> agents_;
  NavBuildReport report_;
};

}  // namespace sky
