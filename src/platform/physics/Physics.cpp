// Scripts' physics queries against the current runtime's world.
#include "platform/physics/Physics.h"

#include <algorithm>
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsSystem.h"

namespace sky {

// Takes the two forms a mask is written in; a value of another type, or a number out of range, is
// reported through the context. An empty list is accepted and gives a mask with no layers.
void FieldCodec<LayerSet>::read(const Json& j, LayerSet& out, FieldContext& ctx) {
  if (j.is_number_integer()) {
    // Read as 64 bits so that both -1 and masks with bit 31 set fit and can be told apart before
    // the value is narrowed.
    const long long v = j.get<long long>();
    if (v < -1 || v > static_cast<long long>(kAllLayers))
      ctx.fail("a layer mask is -1 (every layer) or bits 0 to 4294967295, not " + std::to_string(v));
    out = LayerSet(v == -1 ? kAllLayers : static_cast<std::uint32_t>(v));
    return;
  }
  if (j.is_array()) {
    std::uint32_t bits = 0;
    for (const Json& e : j) {
      // The range check must come before the shift below, since shifting a 32-bit value by a
      // negative count or by 32 or more is undefined.
      if (!e.is_number_integer() || e.get<long long>() < 0 || e.get<long long>() >= kLayerCount)
        ctx.fail("a layer mask list holds layer numbers 0 to 31");
      // [0, 8, 9] gives 1 + 256 + 512 = 769; a layer listed twice just sets the same bit again.
      bits |= 1u << e.get<int>();
    }
    out = LayerSet(bits);
    return;
  }
  ctx.fail("expected a layer mask: an integer of layer bits (-1 for every layer) or a list of layer numbers");
}

Transform* RayHit::transform() const {
  SceneObject* o = object.get();
  return o != nullptr ? &o->transform() : nullptr;
}

namespace {

// Flushing first places colliders and bodies that are still pending, so a query sees changes made
// earlier in the same frame.
PhysicsSystem* ready() {
  PhysicsSystem* s = PhysicsSystem::current();
  if (s != nullptr) s->flush();
  return s;
}

// The hit's user value names the body record, and its part index picks the collider inside a
// compound.
RayHit infoOf(const PhysicsSystem& s, const WorldRayHit& hit) {
  RayHit info;
  info.point = hit.point;
  info.normal = hit.normal;
  info.distance = hit.distance;
  info.collider = s.colliderOf(hit.userValue, hit.part);
  info.physicsBody = s.rigidbodyOf(hit.userValue);
  // The body's object wins, so a hit on a child collider reports the parent that carries the body.
  // With neither found, the reference stays empty.
  if (info.physicsBody != nullptr) {
    info.object = ObjectRef(&info.physicsBody->object());
  } else if (info.collider != nullptr) {
    info.object = ObjectRef(&info.collider->object());
  }
  return info;
}

}  // namespace

std::optional<RayHit> Physics::nearestHit(const Vec3& origin, const Vec3& direction, float maxDistance,
                                          LayerSet layerMask, bool hitTriggers) {
  PhysicsSystem* s = ready();
  if (s == nullptr) return std::nullopt;
  const std::optional<WorldRayHit> hit =
      s->world().castRay(origin, direction, maxDistance, layerMask.bits, hitTriggers);
  if (!hit) return std::nullopt;
  return infoOf(*s, *hit);
}

std::vector<RayHit> Physics::allHits(const Vec3& origin, const Vec3& direction, float maxDistance, LayerSet layerMask,
                                     bool hitTriggers) {
  std::vector<RayHit> out;
  PhysicsSystem* s = ready();
  if (s == nullptr) return out;
  // One buffer per thread, kept between calls to reuse its memory; castRayAll receives it with the
  // previous call's hits still in it.
  thread_local std::vector<WorldRayHit> hits;
  s->world().castRayAll(origin, direction, maxDistance, layerMask.bits, hits, hitTriggers);
  out.reserve(hits.size());
  for (const WorldRayHit& h : hits) out.push_back(infoOf(*s, h));
  return out;
}

std::vector<Collider*> Physics::collidersInSphere(const Vec3& centre, float radius, LayerSet layerMask,
                                                  bool hitTriggers) {
  std::vector<Collider*> out;
  PhysicsSystem* s = ready();
  if (s == nullptr) return out;
  thread_local std::vector<WorldRayHit> hits;
  s->world().sphereOverlapParts(centre, radius, layerMask.bits, hits, hitTriggers);
  for (const WorldRayHit& h : hits) {
    Collider* c = s->colliderOf(h.userValue, h.part);
    // Several hits can map to one collider, so it is added only the first time. The search is
    // linear, which suits short result lists.
    if (c != nullptr && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  return out;
}

void Physics::setLayersCollide(int layerA, int layerB, bool collide) {
  // Without a current runtime the setting is dropped, not kept for the next one.
  if (PhysicsSystem* s = PhysicsSystem::current()) s->world().setLayersCollide(layerA, layerB, collide);
}

bool Physics::layersCollide(int layerA, int layerB) {
  PhysicsSystem* s = PhysicsSystem::current();
  // False without a runtime, although pairs collide by default in a running one.
  return s != nullptr && s->world().layersCollide(layerA, layerB);
}

Vec3 Physics::gravity() {
  PhysicsSystem* s = PhysicsSystem::current();
  // The fallback equals the gravity a new world starts with.
  return s != nullptr ? s->world().gravity() : Vec3(0.0f, -9.81f, 0.0f);
}

void Physics::setGravity(const Vec3& g) {
  if (PhysicsSystem* s = PhysicsSystem::current()) s->world().setGravity(g);
}

PhysicsWorld* Physics::world() {
  PhysicsSystem* s = ready();
  return s != nullptr ? &s->world() : nullptr;
}

}  // namespace sky
