/*
 * Keeps one navigation mesh for the current ground and moves the walkers over it. When a ground is
 * shown, the next sceneLoaded or frameBegin gathers the fixed colliders, derives their key, and
 * takes the mesh from the built-in ones, the cache file or a fresh bake, in that order. At
 * frameEnd the step places new or displaced walkers in a Detour crowd, advances it and writes
 * positions back to the objects. A rebuild throws the crowd away and sets the walkers' crowd
 * indices to -1, which makes the next step place them again.
 */
#include "platform/navigation/Navigation.h"

#include <DetourCrowd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/navigation/GroundAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"

namespace sky {

namespace {

// When the crowd is full addAgent returns a negative index; place() then fails, and step() tries
// again each frame until a slot is free.
constexpr int kMaxAgents = 128;
// The crowd sizes its internal searches by this at init, so a walker's radius should not exceed
// it.
constexpr float kMaxAgentRadius = 2.0f;
// How far from its object an agent may be put onto the mesh when it is placed.
constexpr float kPlaceReach = 4.0f;

void addBox(const Vec3& half, const Vec3& centre, const Vec3& pos, const Quat& rot, NavGeometry& g) {
  Vec3 corner[8];
  for (int i = 0; i < 8; ++i) {
    // The three bits of `i` choose the sign on x, y and z: corner 5 (binary 101) is at +x, -y, +z.
    const Vec3 c((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
    corner[i] = pos + rot * (centre + c);
  }
  const Vec3 middle = pos + rot * centre;
  const int base = g.vertexCount();
  for (const Vec3& c : corner) g.addVertex(c);
  // Each face as two triangles, wound so that the face normal points out of the box (Recast
  // takes a triangle facing up as walkable, one facing down as a ceiling).
  static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& f : faces) {
    for (const auto& t : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}}) {
      const Vec3 n = glm::cross(corner[t[1]] - corner[t[0]], corner[t[2]] - corner[t[0]]);
      // The bracket is three times the vector from the box's middle to the triangle's middle, so a
      // negative product means the normal points inward and two corners are swapped. The winding
      // is thus right whatever order the table lists, and also for mirrored sizes.
      const bool outward = glm::dot(n, corner[t[0]] + corner[t[1]] + corner[t[2]] - 3.0f * middle) >= 0;
      if (outward)
        g.addTriangle(base + t[0], base + t[1], base + t[2]);
      else
        g.addTriangle(base + t[0], base + t[2], base + t[1]);
    }
  }
}

// Takes no rotation: the height grid is only moved. Heights lie row by row, columns along x and
// rows along z.
void addTerrain(const Shape& s, const Vec3& pos, NavGeometry& g) {
  const int base = g.vertexCount();
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.columns; ++c)
      g.addVertex(pos + s.centre +
                  Vec3(c * s.cellSize, s.heights[static_cast<std::size_t>(r * s.columns + c)], r * s.cellSize));
  // The same diagonal as the drawn and the physics ground, so walkers stand on what is seen.
  for (int r = 0; r + 1 < s.rows; ++r)
    for (int c = 0; c + 1 < s.columns; ++c) {
      // The cell's corners are a, b on this row and d, e on the next. With 3 columns and base 0,
      // the cell at row 1, column 0 has a=3, b=4, d=6, e=7 and gives triangles 3, 6, 4 and 4, 6,
      // 7, both facing up so that Recast can take them as walkable.
      const int a = base + r * s.columns + c, b = a + 1, d = a + s.columns, e = d + 1;
      g.addTriangle(a, d, b);
      g.addTriangle(b, d, e);
    }
}

// Spheres and capsules are baked as the boxes around them, which costs 12 triangles each and
// blocks slightly more room than the round shape.
void addShape(const Shape& s, const Vec3& pos, const Quat& rot, NavGeometry& g) {
  switch (s.kind) {
    case ShapeKind::Box:
      addBox(s.halfExtents, s.centre, pos, rot, g);
      break;
    case ShapeKind::Sphere:
      addBox(Vec3(s.radius), s.centre, pos, rot, g);
      break;
    case ShapeKind::Capsule:
      // The half height is at least the radius: a capsule of radius 0.5 and height 0.6 gets 0.5,
      // not 0.3.
      addBox(Vec3(s.radius, std::max(s.height * 0.5f, s.radius), s.radius), s.centre, pos, rot, g);
      break;
    case ShapeKind::Mesh: {
      const int base = g.vertexCount();
      for (const Vec3& v : s.vertices) g.addVertex(pos + rot * (s.centre + v));
      // Triangles that name a vertex outside the list are left out, as are one or two indices over
      // at the end, so a broken mesh cannot put bad indices into the bake.
      for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3)
        if (s.indices[i] < s.vertices.size() && s.indices[i + 1] < s.vertices.size() &&
            s.indices[i + 2] < s.vertices.size())
          g.addTriangle(base + static_cast<int>(s.indices[i]), base + static_cast<int>(s.indices[i + 1]),
                        base + static_cast<int>(s.indices[i + 2]));
      break;
    }
    case ShapeKind::Terrain:
      addTerrain(s, pos, g);
      break;
    case ShapeKind::Compound:
      // The part's offset is turned by the whole's rotation before it is added, and the rotations
      // multiply in the same order, whole first. A compound within a compound works through the
      // recursion.
      for (const ShapePart& p : s.parts) addShape(p.shape, pos + rot * (s.centre + p.position), rot * p.rotation, g);
      break;
  }
}

// The hunter, quarry and walkers (and their parts) move: they never shape the ground.
bool partOfACreature(SceneObject& o) {
  for (Transform* t = &o.transform(); t; t = t->parent()) {
    SceneObject& p = t->object();
    if (p.hasTag("Player") || p.hasTag("Animal") || p.get<GroundAgent>()) return true;
  }
  return false;
}

// The fixed ground under a walker at `at` (a point of the baked surface): where a vertical ray meets
// scenery, the meeting nearest the surface. The baked surface only follows the ground roughly
// (Recast's detail heights lie a metre and more off over the hunts' gentle terrain, differently on
// each CPU), while the hunter, the beasts' eyes and their bites meet the ground itself.
std::optional<float> groundUnder(const Vec3& at, LayerSet layers) {
  constexpr float kReach = 8.0f;
  std::optional<float> best;
  for (const RayHit& h : Physics::allHits(at + Vec3(0, kReach, 0), Vec3(0, -1, 0), 2 * kReach, layers)) {
    if (h.physicsBody || !h.object || partOfACreature(*h.object)) continue;
    if (!best || std::abs(h.point.y - at.y) < std::abs(*best - at.y)) best = h.point.y;
  }
  return best;
}

// Padded to 16 digits, so cache file names have one length.
std::string hex(std::uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

// ---------------------------------------------------------------- NavigationGround

NavBakeSettings NavigationGround::settings() const {
  NavBakeSettings s;
  s.cellSize = cellSize;
  s.cellHeight = cellHeight;
  s.agentHeight = agentHeight;
  s.agentRadius = agentRadius;
  s.maxClimb = maxClimb;
  s.maxSlope = maxSlope;
  return s;
}

void NavigationGround::onShow() {
  if (auto* sys = rt().system<NavigationSystem>()) sys->groundShown(*this);
}

void NavigationGround::onDestroy() {
  if (auto* sys = rt().system<NavigationSystem>()) sys->groundGone(*this);
}

// ---------------------------------------------------------------- Navigation

std::optional<Vec3> Navigation::nearestPoint(const Vec3& point, float maxDistance) {
  Runtime* r = Runtime::currentOrNull();
  NavigationSystem* sys = r ? r->system<NavigationSystem>() : nullptr;
  if (!sys) return std::nullopt;
  if (!sys->mesh()) sys->build();
  return sys->mesh() ? sys->mesh()->nearestPoint(point, maxDistance) : std::nullopt;
}

// Searches a box and not a ball, so a point high above the ground can be found with a large
// `upDown` without also reaching far sideways.
std::optional<Vec3> Navigation::nearestPointBelowOrAbove(const Vec3& point, float across, float upDown) {
  Runtime* r = Runtime::currentOrNull();
  NavigationSystem* sys = r ? r->system<NavigationSystem>() : nullptr;
  if (!sys) return std::nullopt;
  if (!sys->mesh()) sys->build();
  return sys->mesh() ? sys->mesh()->nearestPointInBox(point, Vec3(across, upDown, across)) : std::nullopt;
}

// Only asks; unlike the two searches it never starts a build.
bool Navigation::ready() {
  Runtime* r = Runtime::currentOrNull();
  NavigationSystem* sys = r ? r->system<NavigationSystem>() : nullptr;
  return sys && sys->mesh();
}

// ---------------------------------------------------------------- NavigationSystem

NavigationSystem::NavigationSystem(Runtime& rt) : rt_(rt) {}

// The crowd refers to the mesh and is freed here in the body, before the members are destroyed.
NavigationSystem::~NavigationSystem() { dtFreeCrowd(crowd_); }

std::string NavigationSystem::cacheFolder() { return DataDir::get() + "/cache/navigation"; }

namespace {
// Held inside a function so that the list exists at its first use, even when ship() is called
// during static initialisation.
std::vector<ShippedNavMesh>& shippedMeshes() {
  static std::vector<ShippedNavMesh> meshes;
  return meshes;
}
}  // namespace

void NavigationSystem::ship(const ShippedNavMesh* meshes, std::size_t count) {
  shippedMeshes().insert(shippedMeshes().end(), meshes, meshes + count);
}

// The pointer leads into the list, so a later ship() may invalidate it. With duplicate keys the
// first one added wins.
const ShippedNavMesh* NavigationSystem::shippedMesh(std::uint64_t key) {
  for (const ShippedNavMesh& m : shippedMeshes())
    if (m.key == key) return &m;
  return nullptr;
}

// Showing the same ground again keeps its mesh. A different one only marks the build as due; the
// old mesh and crowd stay in use until build() replaces them.
void NavigationSystem::groundShown(NavigationGround& g) {
  if (ground_.get() == &g) return;
  ground_ = &g;
  built_ = false;
}

// A ground that has already been replaced may go without touching the mesh of its successor.
void NavigationSystem::groundGone(NavigationGround& g) {
  if (ground_.get() != &g) return;
  ground_.reset();
  built_ = false;
  mesh_.reset();
  resetCrowd();
}

std::vector<NavGeometry> NavigationSystem::gather() const {
  std::vector<Component*> found;
  rt_.collect(TypeInfo::of<Collider>(), found, true);
  const LayerSet layers = groundLayers();
  // Each collider's triangles apart, put in an order of their own content: the runtime's order of
  // components depends on what was loaded before, and the same ground must give the same key.
  std::vector<std::pair<std::uint64_t, NavGeometry>> pieces;
  for (Component* c : found) {
    auto* col = static_cast<Collider*>(c);
    SceneObject& o = col->object();
    // Only fixed scenery shapes the ground: no triggers, nothing that moves, no hunter or quarry.
    if (!col->enabled() || col->isTrigger || col->attachedBody() || !layers.contains(o.layer())) continue;
    if (col->type().name == "CharacterController" || partOfACreature(o)) continue;
    const Transform& t = o.transform();
    NavGeometry piece;
    // The scale goes in through shape(), so addShape has only rotation and position left to apply.
    addShape(col->shape(t.worldScale()), t.position(), t.rotation(), piece);
    // The key is used for sorting alone, so default settings do for any ground. std::move is a
    // mere cast here; the triangles are taken after the key has been computed.
    pieces.emplace_back(piece.contentKey(NavBakeSettings{}), std::move(piece));
  }
  // Pieces with equal keys hold the same triangles, so their order among themselves does not
  // change the overall key.
  std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<NavGeometry> out;
  out.reserve(pieces.size());
  for (auto& [key, piece] : pieces) out.push_back(std::move(piece));
  return out;
}

bool NavigationSystem::build() {
  // Set before anything can fail, so a scene without walkable ground is not baked again at every
  // frameBegin.
  built_ = true;
  mesh_.reset();
  resetCrowd();
  report_ = {};
  NavigationGround* g = ground_.get();
  if (!g) return false;
  const auto start = std::chrono::steady_clock::now();
  std::vector<NavGeometry> pieces = gather();
  const NavBakeSettings s = g->settings();
  const std::uint64_t key = contentKey(pieces, s);
  report_.key = key;
  // Counted now because the pieces may be let go below.
  for (const NavGeometry& p : pieces) report_.triangles += p.triangleCount();
  report_.cacheFile = cacheFolder() + "/" + hex(key) + ".nav";
  std::string error;
  if (g->useCache) {
    // The geometry is not needed to read a mesh: let it go first (gathered again should reading fail).
    std::error_code ec;
    if (shippedMesh(key) || std::filesystem::exists(report_.cacheFile, ec)) pieces = {};
    // A built-in mesh that does not read leaves `mesh_` null, and the cache file gets its turn; if
    // that fails too, the bake follows. The two report flags are therefore never both true.
    if (const ShippedNavMesh* shipped = shippedMesh(key))
      mesh_ = NavMesh::read(shipped->bytes, shipped->size, key, "the built-in mesh " + hex(key), &error);
    report_.shipped = mesh_ != nullptr;
    if (!mesh_) mesh_ = NavMesh::load(report_.cacheFile, key, &error);
    report_.fromCache = mesh_ != nullptr && !report_.shipped;
  }
  if (!mesh_) {
    // Empty either because the pieces were let go above or because the scene has none; in the
    // second case the bake fails with its own message.
    if (pieces.empty()) pieces = gather();
    mesh_ = NavMesh::bake(merged(pieces), s, &error);
    if (!mesh_) {
      Log::warning("navigation: no walkable ground in this scene (" + error + "); walkers stay where they are");
      return false;
    }
    if (g->useCache) {
      std::error_code ec;
      // A failure here is not reported itself: the save that follows then fails and logs the
      // warning. The mesh is used for this run either way.
      std::filesystem::create_directories(cacheFolder(), ec);
      std::string saveError;
      if (!mesh_->save(report_.cacheFile, key, &saveError))
        Log::warning("navigation: the baked mesh could not be cached (" + saveError + "); the next load bakes again");
    }
  }
  report_.polygons = mesh_->polygonCount();
  report_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The new crowd starts empty. Walkers join in the next step(), since resetCrowd() left them with
  // index -1.
  crowd_ = dtAllocCrowd();
  crowd_->init(kMaxAgents, kMaxAgentRadius, mesh_->detourMesh());
  return true;
}

// The indices are slots of the crowd being freed, so they must be cleared with it; a later crowd
// could give the same number to another walker.
void NavigationSystem::resetCrowd() {
  for (GroundAgent* a : agents_) a->crowdIndex_ = -1;
  dtFreeCrowd(crowd_);
  crowd_ = nullptr;
}

// Just lists the walker; its index is still negative, so the next step() puts it on the mesh.
void NavigationSystem::agentShown(GroundAgent& a) {
  a.system_ = this;
  agents_.push_back(&a);
}

// Gives the crowd slot back. The goal is left alone here, so a walker shown again can be sent on
// to it by place().
void NavigationSystem::agentHidden(GroundAgent& a) {
  if (crowd_ && a.crowdIndex_ >= 0) crowd_->removeAgent(a.crowdIndex_);
  a.crowdIndex_ = -1;
  a.velocity_ = Vec3(0);
  std::erase(agents_, &a);
}

// Puts a walker onto the mesh as a new crowd agent, giving up any slot it had. On failure the
// object stays where it is with index -1, and step() tries again next frame.
bool NavigationSystem::place(GroundAgent& a) {
  if (!crowd_) return false;
  if (a.crowdIndex_ >= 0) crowd_->removeAgent(a.crowdIndex_);
  a.crowdIndex_ = -1;
  const auto at = mesh_->nearestPoint(a.transform().position(), kPlaceReach);
  if (!at) return false;
  dtCrowdAgentParams p{};
  p.radius = a.radius;
  p.height = a.height;
  p.maxAcceleration = a.acceleration;
  p.maxSpeed = a.speed;
  // Both ranges grow with the walker: a radius of 0.4 m looks for neighbours within 4.8 m and for
  // path shortcuts within 12 m.
  p.collisionQueryRange = a.radius * 12.0f;
  p.pathOptimizationRange = a.radius * 30.0f;
  p.separationWeight = 2.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
  const float pos[3] = {at->x, at->y, at->z};
  a.crowdIndex_ = crowd_->addAgent(pos, &p);
  if (a.crowdIndex_ < 0) return false;
  a.appliedSpeed_ = a.speed;
  // The crowd keeps the mesh point while the object gets the height of the real ground. `written_`
  // must hold the object's version, or step() would take the height difference for a move by hand.
  const Vec3 on(at->x, groundUnder(*at, groundLayers()).value_or(at->y), at->z);
  a.transform().setPosition(on);
  a.written_ = on;
  // A fresh crowd agent has no target, so a goal set earlier has to be asked for again. A halted
  // walker stays without one.
  if (a.hasGoal_ && !a.halted_) a.requestGoal();
  return true;
}

void NavigationSystem::frameBegin() {
  if (ground_ && !built_) build();
}

// Builds right after loading; frameBegin covers a ground that is shown later. `built_` keeps the
// two from doing the work twice.
void NavigationSystem::sceneLoaded() {
  if (ground_ && !built_) build();
}

void NavigationSystem::frameEnd() {
  if (!crowd_) return;
  step(rt_.time().gameDelta);
}

void NavigationSystem::step(float dt) {
  for (GroundAgent* a : agents_) {
    // A walker that was moved by hand (spawned, teleported) is put back on the mesh where it now is.
    const Vec3 at = a->transform().position();
    // The squared limit of 1e-4 means 1 cm, enough to ignore rounding. A smaller shift by hand is
    // overwritten by the crowd's position below.
    if (a->crowdIndex_ < 0 || glm::dot(at - a->written_, at - a->written_) > 1e-4f) place(*a);
    if (a->crowdIndex_ >= 0 && a->appliedSpeed_ != a->speed) {
      // The update replaces the whole set of parameters, so it starts from a copy of the current
      // ones. Acceleration is passed on together with a changed speed.
      dtCrowdAgentParams p = crowd_->getAgent(a->crowdIndex_)->params;
      p.maxSpeed = a->speed;
      p.maxAcceleration = a->acceleration;
      crowd_->updateAgentParameters(a->crowdIndex_, &p);
      a->appliedSpeed_ = a->speed;
    }
  }
  // Placing comes before this test, so walkers get onto the mesh even while game time stands
  // still.
  if (!(dt > 0)) return;
  crowd_->update(dt, nullptr);
  for (GroundAgent* a : agents_) {
    if (a->crowdIndex_ < 0) continue;
    const dtCrowdAgent* ca = crowd_->getAgent(a->crowdIndex_);
    const Vec3 onMesh(ca->npos[0], ca->npos[1], ca->npos[2]);
    // Only the height comes from the scenery; x and z stay the crowd's.
    const Vec3 p(onMesh.x, groundUnder(onMesh, groundLayers()).value_or(onMesh.y), onMesh.z);
    a->velocity_ = Vec3(ca->vel[0], ca->vel[1], ca->vel[2]);
    Transform& t = a->transform();
    t.setPosition(p);
    a->written_ = p;
    const Vec3 flat(a->velocity_.x, 0, a->velocity_.z);
    // The height is dropped so that walkers stay upright on slopes. Below 0.01 m/s the direction
    // means little, and a zero vector has none, so the facing is kept.
    if (a->turnsByItself && glm::dot(flat, flat) > 1e-4f) turn(t, lookRotation(flat), a->turnSpeed * dt);
  }
}

// Turns toward `want` by at most `maxDegrees`. At 360 degrees per second and a frame of 0.02 s
// that is 7.2 degrees, so a walker facing 90 degrees away covers 0.08 of the way in this frame.
void NavigationSystem::turn(Transform& t, const Quat& want, float maxDegrees) {
  const Quat now = t.rotation();
  // A quaternion and its negative are the same rotation, hence the absolute value. The cap at 1
  // keeps rounding from giving acos a value it answers with NaN.
  const float cosHalf = std::min(std::abs(glm::dot(now, want)), 1.0f);
  const float angle = glm::degrees(2.0f * std::acos(cosHalf));
  if (angle < 0.01f) return;
  t.setRotation(angle <= maxDegrees ? want : sphericalInterp(now, want, maxDegrees / angle));
}

namespace {
// The variable exists so that its initialiser runs the registration before the program's main work
// starts; the same goes for the system below.
const bool groundRegistered = registerComponent<NavigationGround>("NavigationGround", [](auto& t) {
  t.field("cellSize", &NavigationGround::cellSize)
      .field("cellHeight", &NavigationGround::cellHeight)
      .field("agentHeight", &NavigationGround::agentHeight)
      .field("agentRadius", &NavigationGround::agentRadius)
      .field("maxClimb", &NavigationGround::maxClimb)
      .field("maxSlope", &NavigationGround::maxSlope)
      .field("layers", &NavigationGround::layers)
      .field("useCache", &NavigationGround::useCache);
});
const bool systemRegistered =
    Runtime::registerSystem([](Runtime& rt) { rt.addSystem(std::make_unique<NavigationSystem>(rt)); });
}  // namespace

}  // namespace sky
