/*
 * Answers where quarry may stand and go, from the PlayArea or terrain found at the moment of the
 * call, and makes carcasses that the hunt does not count. Nothing is kept here between calls, so a
 * change of scene needs no reset.
 */
#include "quarry/Grounds.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/device/Log.h"
#include "platform/physics/Collider.h"

namespace sky {

Vec3 PlayBounds::clamp(const Vec3& p) const {
  // std::clamp needs a lower bound that is not above the upper one; playBounds hands out its pairs
  // in that order.
  return Vec3(std::clamp(p.x, xMin, xMax), p.y, std::clamp(p.z, zMin, zMax));
}

namespace grounds {

std::optional<float> heightAt(float x, float z) {
  const TerrainCollider* t = rt().findFirst<TerrainCollider>();
  if (!t) return std::nullopt;
  return t->heightAt(x, z);
}

std::optional<PlayBounds> playBounds() {
  if (const PlayArea* a = rt().findFirst<PlayArea>())
    return PlayBounds{std::min(a->xMin, a->xMax), std::max(a->xMin, a->xMax), std::min(a->zMin, a->zMax),
                      std::max(a->zMin, a->zMax)};
  const TerrainCollider* t = rt().findFirst<TerrainCollider>();
  if (!t) return std::nullopt;
  const Vec3 o = t->transform().position() + t->center;
  // Size 200 with a rim of 20 gives 100 - 20 = 80 units each way from the centre. A rim that is
  // too wide still leaves 1 unit each way, which keeps the bounds in order.
  const float half = std::max(t->size * 0.5f - t->rimWidth, 1.0f);
  return PlayBounds{o.x - half, o.x + half, o.z - half, o.z + half};
}

SceneObject* spawnCarcass(const TemplateRef& carcass, const Vec3& position, const Quat& rotation, const char* who) {
  // No template set means no carcass, and the caller gets null.
  if (!carcass) return nullptr;
  SceneObject* c = rt().spawn(carcass, position, rotation);
  // A carcass tagged as quarry would keep the hunt from ever ending.
  if (c && c->hasTag("Animal")) {
    Log::warning(std::string(who) + ": carcass '" + c->name() + "' was tagged Animal; it is untagged");
    c->setTag("Untagged");
  }
  return c;
}

}  // namespace grounds

static const bool registered = registerComponent<PlayArea>("PlayArea", [](auto& t) {
  t.field("xMin", &PlayArea::xMin)
      .field("xMax", &PlayArea::xMax)
      .field("zMin", &PlayArea::zMin)
      .field("zMax", &PlayArea::zMax);
});

}  // namespace sky
