#include "player/raycastfire.h"

#include <cmath>

#include "framework/Messages.h"
#include "hunt/HUDMenuController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/ShortLivedBodies.h"

namespace sky {
namespace {

// The rotation that turns `from` onto `to` (both unit length), taking the short way round.
Quat fromToRotation(const Vec3& from, const Vec3& to) {
  const float d = glm::dot(from, to);
  if (d > 0.999999f) return Quat(1, 0, 0, 0);
  if (d < -0.999999f) {
    // Opposite: half a turn about any axis square to `from`.
    Vec3 axis = glm::cross(Vec3(1, 0, 0), from);
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Vec3(0, 0, 1), from);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  const Vec3 axis = glm::normalize(glm::cross(from, to));
  return glm::angleAxis(std::acos(d), axis);
}

// Quarry carries the tag "Animal" on the hit collider's object or on one above it.
bool isQuarry(SceneObject* o) {
  for (; o; o = o->transform().parent() ? &o->transform().parent()->object() : nullptr)
    if (o->hasTag("Animal")) return true;
  return false;
}

}  // namespace

void raycastfire::fire() {
  for (int i = 0; i < projectilecount; ++i) firebullet();
}

void raycastfire::firebullet() {
  const Transform& t = transform();
  const Vec3 f = t.forward();
  const Vec3 u = t.up();
  const Vec3 r = t.right();
  const float a = Random::range(-inaccuracy, inaccuracy);
  const float b = Random::range(-inaccuracy, inaccuracy);
  const Vec3 direction = normalizedOrZero(f + a * u + b * r);
  const std::optional<RayHit> hit = Physics::nearestHit(t.position(), direction, range, mask);
  if (!hit) return;

  // The push follows the gun's aim, not the spread ray.
  if (hit->physicsBody) hit->physicsBody->AddForceAtPosition(force * f, hit->point);

  SceneObject* struck = hit->object.get();
  if (!struck) return;
  const std::string struckTag = struck->tag();
  const bool quarry = isQuarry(struck);
  struck->sendUpwards(msg::Damage, damage, Receiver::NotRequired);
  if (quarry) showHit();

  // A killing hit may have taken the object away; its surface still decides what shows.
  SceneObject* still = hit->object.get();
  const std::string tag = still ? still->tag() : struckTag;
  if (const TemplateRef* impact = impactFor(tag)) {
    // Attached impacts would go with a vanished object at once, so none is made for it.
    if (still) spawnImpact(*impact, *hit, still);
    return;
  }
  if (tag == "flesh") {
    if (still) still->sendUpwards(msg::hitvector, hit->point, Receiver::NotRequired);
    spawnImpact(impactblood, *hit, nullptr);
    return;
  }
  if (tag == "InnocentAnimal") Log::info("hiteeedddddddddd");
}

SceneObject* raycastfire::hitMarker() {
  if (!hitMarker_)
    if (HUDMenuController* hud = rt().findFirst<HUDMenuController>()) hitMarker_ = hud->hitMarker;
  return hitMarker_.get();
}

void raycastfire::showHit() {
  if (AudioSource* a = hitAudio.get(); a && !hitSound.empty()) a->playOnce(hitSound);
  rt().device().vibrate(kHitBuzzMs);  // felt in the hands, where the device can (a setting)
  if (SceneObject* marker = hitMarker()) {
    marker->setActive(true);
    cancelCalls("HideHitMarker");
    callLater("HideHitMarker", hitMarkerSeconds);
  }
}

void raycastfire::HideHitMarker() {
  if (SceneObject* marker = hitMarker_.get()) marker->setActive(false);
}

const TemplateRef* raycastfire::impactFor(const std::string& tag) const {
  if (tag == "Untagged") return &impactnormal;
  if (tag == "concrete") return &impactconcrete;
  if (tag == "nodecal") return &impactnodecal;
  if (tag == "metal") return &impactmetal;
  if (tag == "wood") return &impactwood;
  if (tag == "water") return &impactwater;
  if (tag == "glass") return &impactglass;
  return nullptr;
}

void raycastfire::spawnImpact(const TemplateRef& impact, const RayHit& hit, SceneObject* attachTo) {
  if (!impact) return;  // this surface has no impact in the scene
  // Up along the surface, then a random turn about that up so that marks do not repeat.
  Vec3 normal = normalizedOrZero(hit.normal);
  if (normal == Vec3(0)) normal = Vec3(0, 1, 0);
  const Quat alongSurface = fromToRotation(Vec3(0, 1, 0), normal);
  const float turn = static_cast<float>(Random::range(-90, 90));
  const Quat rotation = alongSurface * glm::angleAxis(glm::radians(turn), Vec3(0, 1, 0));
  SceneObject* mark = rt().spawn(impact, hit.point, rotation);
  // Made in the world, then hung on what it marks keeping its world size: a mark on a rock twice
  // as large is not twice as large itself.
  if (mark && attachTo) mark->transform().setParent(&attachTo->transform(), true);
  if (ShortLivedBodies* keeper = shortLivedBodies()) keeper->keep(mark, "impacts", kImpactSeconds, kMaxImpacts);
}

static const bool registered = registerComponent<raycastfire>("raycastfire", [](auto& t) {
  t.field("force", &raycastfire::force)
      .field("damage", &raycastfire::damage)
      .field("range", &raycastfire::range)
      .field("mask", &raycastfire::mask)
      .field("projectilecount", &raycastfire::projectilecount)
      .field("inaccuracy", &raycastfire::inaccuracy)
      .field("impactnormal", &raycastfire::impactnormal)
      .field("impactconcrete", &raycastfire::impactconcrete)
      .field("impactwood", &raycastfire::impactwood)
      .field("impactblood", &raycastfire::impactblood)
      .field("impactwater", &raycastfire::impactwater)
      .field("impactmetal", &raycastfire::impactmetal)
      .field("impactglass", &raycastfire::impactglass)
      .field("impactnodecal", &raycastfire::impactnodecal)
      .field("hitAudio", &raycastfire::hitAudio)
      .field("hitSound", &raycastfire::hitSound)
      .field("hitMarkerSeconds", &raycastfire::hitMarkerSeconds)
      .op("HideHitMarker", &raycastfire::HideHitMarker)
      .op("fire", &raycastfire::fire)
      .op("firebullet", &raycastfire::firebullet);
});

}  // namespace sky
