// Collider shapes and their registration.
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/device/Log.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/MeshFactory.h"

namespace sky {

// ------------------------------------------------------------------------------------------
// Collider

PhysicsSystem* Collider::system() const {
  // Only a found system is cached; while there is none, each call looks again, so callers must
  // handle null.
  if (system_ == nullptr) system_ = PhysicsSystem::current();
  return system_;
}

void Collider::onShow() {
  if (PhysicsSystem* s = system()) s->colliderShown(*this);
}

void Collider::onHide() {
  if (PhysicsSystem* s = system()) s->colliderHidden(*this);
}

void Collider::onDestroy() {
  // Hidden already when it was shown; this covers a runtime going down mid-frame.
  if (live_) onHide();
}

PhysicsBody* Collider::attachedBody() const {
  // The system's own record comes first. If it names no body but the collider is in the world, the
  // answer is final, and climbing the parents could contradict it.
  if (PhysicsSystem* s = system()) {
    if (PhysicsBody* rb = s->rigidbodyOf(record_)) return rb;
    if (inWorld_) return nullptr;  // a fixed collider
  }
  // Before the collider is in the world the hierarchy decides: the search starts at this object
  // itself, so the nearest body upwards wins.
  for (const Transform* t = &object().transform(); t != nullptr; t = t->parent())
    if (PhysicsBody* rb = t->object().get<PhysicsBody>()) return rb;
  return nullptr;
}

int Collider::layer() const { return object().layer(); }

Bounds Collider::bounds() const {
  PhysicsSystem* s = system();
  if (s == nullptr || !inWorld_) return {};
  // Pending changes are flushed first so that the bounds are read from an up-to-date world.
  s->flush();
  return s->world().bounds(s->bodyOf(*this));
}

void Collider::refresh() {
  if (PhysicsSystem* s = system()) s->colliderChanged(*this);
}

// ------------------------------------------------------------------------------------------
// Shapes

Shape BoxCollider::shape(const Vec3& scale) const { return Shape::box(0.5f * size * scale, center * scale); }

Shape SphereCollider::shape(const Vec3& scale) const {
  // A sphere can't be stretched per axis, so the largest factor counts: radius 0.5 with scale (1,
  // 3, 2) gives 1.5, while the centre still scales per axis.
  return Shape::sphere(radius * std::max({scale.x, scale.y, scale.z}), center * scale);
}

Shape CapsuleCollider::shape(const Vec3& scale) const {
  int axis = direction;
  if (axis < 0 || axis > 2) {
    Log::warning("CapsuleCollider on '" + object().name() + "': field 'direction' is " + std::to_string(direction) +
                 ", not 0, 1 or 2; using 1 (y)");
    // Only the local copy is corrected; the field keeps its bad value, so the warning comes again
    // whenever the shape is built.
    axis = 1;
  }
  // The two axes across the capsule, wrapping round: axis 1 gives 2 and 0. With radius 0.5, height
  // 2 and scale (1, 3, 2), the radius becomes 0.5 * max(2, 1) = 1 and the length 2 * 3 = 6.
  const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
  const float r = radius * std::max(scale[a1], scale[a2]);
  const float h = height * scale[axis];
  if (axis == 1) return Shape::capsule(r, h, center * scale);
  // The physics capsule stands along y: turn it onto the object's x or z axis.
  const Quat turn = axis == 0 ? glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1))
                              : glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0));
  // The turn needs a compound part to carry it. A quarter turn about z lays y along -x, and one
  // about x lays it along z; the sign doesn't matter because both ends of a capsule are alike.
  return Shape::compound({ShapePart{Shape::capsule(r, h), center * scale, turn}});
}

namespace {

struct MeshTriangles {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  // Tells an unknown name from a mesh that merely has no triangles.
  bool found = false;
};

// Named meshes are built once per process: many rocks share one shape.
const MeshTriangles& namedMesh(const std::string& name) {
  static std::mutex lock;
  static std::map<std::string, MeshTriangles, std::less<>> cache;
  // Held during the build as well, so two threads asking for the same new name can't both build
  // it.
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  MeshTriangles t;
  if (std::optional<MeshData> m = MeshFactory::build(name)) {
    t.found = true;
    t.vertices.reserve(m->vertices.size());
    for (const MeshVertex& v : m->vertices) t.vertices.push_back(v.position);
    t.indices = m->indices;
  }
  // Unknown names are stored too, with found false, so they aren't tried again. The returned
  // reference outlives the lock because map entries don't move on insertion and nothing here
  // erases them.
  return cache.emplace(name, std::move(t)).first->second;
}

}  // namespace

Shape MeshCollider::shape(const Vec3& scale) const {
  std::vector<Vec3> points;
  std::vector<uint32_t> indices;
  if (!mesh.empty()) {
    const MeshTriangles& t = namedMesh(mesh);
    // An unknown name only warns; the shape is then made from empty lists.
    if (!t.found)
      Log::warning("MeshCollider on '" + object().name() + "': field 'mesh' names no mesh: \"" + mesh + "\"");
    // Copied because the scaling below works in place and the cached mesh is shared by colliders
    // of different scales.
    points = t.vertices;
    indices = t.indices;
  } else {
    points = vertices;
    indices.reserve(triangles.size());
    // With 4 vertices, -1 becomes 4, one past the last. The entry is replaced and not dropped, so
    // the triples after it stay aligned.
    for (int i : triangles) {
      // A negative index names no vertex; the physics layer leaves such triangles out.
      indices.push_back(i < 0 ? static_cast<uint32_t>(points.size()) : static_cast<uint32_t>(i));
    }
  }
  for (Vec3& p : points) p *= scale;
  Shape s = Shape::mesh(std::move(points), std::move(indices));
  s.centre = center * scale;
  return s;
}

TerrainSettings TerrainCollider::settings() const {
  TerrainSettings s;
  s.size = size;
  s.cells = cells;
  s.hillHeight = hillHeight;
  s.featureSize = featureSize;
  s.octaves = octaves;
  // A negative seed wraps modulo 2^32, so -1 becomes 4294967295 and distinct int seeds stay
  // distinct.
  s.seed = static_cast<std::uint32_t>(seed);
  s.flatRadius = flatRadius;
  s.rimHeight = rimHeight;
  s.rimWidth = rimWidth;
  return s;
}

const Terrain& TerrainCollider::terrain() const {
  const TerrainSettings want = settings();
  // Fetched on first use and again once any setting differs from the last request, so edited
  // fields take effect at the next call. Don't hold the returned reference across such an edit, as
  // terrain_ is then replaced.
  if (terrain_ == nullptr || !(requested_ == want)) {
    terrain_ = Terrain::shared(want);
    requested_ = want;
  }
  return *terrain_;
}

void TerrainCollider::onShow() {
  // The ground is raised while the scene loads, not on the hunt's first frame.
  terrain();
  Collider::onShow();
}

float TerrainCollider::heightAt(float worldX, float worldZ) const {
  // Only the object's position and the centre offset count here; its rotation and scale don't
  // affect the height.
  const Vec3 origin = transform().position() + center;
  return origin.y + terrain().heightAt(worldX - origin.x, worldZ - origin.z);
}

Shape TerrainCollider::shape(const Vec3&) const {
  const Terrain& t = terrain();
  const int samples = t.samplesPerSide();
  // n samples span n - 1 gaps: 129 samples at spacing 2 cover 256 units, so half is 128. Shifting
  // by -half in x and z puts the middle of the grid over the object.
  const float half = 0.5f * t.spacing() * static_cast<float>(samples - 1);
  Shape s = Shape::terrain(samples, samples, t.spacing(), t.heights());
  s.centre = center + Vec3(-half, 0.0f, -half);
  return s;
}

// ------------------------------------------------------------------------------------------
// Registration

static const bool registered =
    registerAbstract<Collider>("Collider",
                               [](auto& t) {
                                 // The && chain registers from left to right and stops at the
                                 // first call that returns false. Collider stands first because
                                 // the components after it name it as their base.
                                 t.field("isTrigger", &Collider::isTrigger)
                                     .field("center", &Collider::center)
                                     .field("friction", &Collider::friction)
                                     .field("bounciness", &Collider::bounciness)
                                     .op("refresh", &Collider::refresh);
                               }) &&
    registerComponent<BoxCollider>("BoxCollider",
                                   [](auto& t) { t.template base<Collider>().field("size", &BoxCollider::size); }) &&
    registerComponent<SphereCollider>(
        "SphereCollider", [](auto& t) { t.template base<Collider>().field("radius", &SphereCollider::radius); }) &&
    registerComponent<CapsuleCollider>("CapsuleCollider",
                                       [](auto& t) {
                                         t.template base<Collider>()
                                             .field("radius", &CapsuleCollider::radius)
                                             .field("height", &CapsuleCollider::height)
                                             .field("direction", &CapsuleCollider::direction);
                                       }) &&
    registerComponent<MeshCollider>("MeshCollider",
                                    [](auto& t) {
                                      t.template base<Collider>()
                                          .field("mesh", &MeshCollider::mesh)
                                          .field("vertices", &MeshCollider::vertices)
                                          .field("triangles", &MeshCollider::triangles);
                                    }) &&
    registerComponent<TerrainCollider>("TerrainCollider", [](auto& t) {
      // These fields are the ones settings() gathers; a new terrain parameter has to be added in
      // both places to be settable by name and reach the generated ground.
      t.template base<Collider>()
          .field("size", &TerrainCollider::size)
          .field("cells", &TerrainCollider::cells)
          .field("hillHeight", &TerrainCollider::hillHeight)
          .field("featureSize", &TerrainCollider::featureSize)
          .field("octaves", &TerrainCollider::octaves)
          .field("seed", &TerrainCollider::seed)
          .field("flatRadius", &TerrainCollider::flatRadius)
          .field("rimHeight", &TerrainCollider::rimHeight)
          .field("rimWidth", &TerrainCollider::rimWidth);
    });

}  // namespace sky
