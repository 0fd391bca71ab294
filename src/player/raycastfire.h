#pragma once
// Hitscan shots from the camera rig: one trigger pull fires `projectilecount` rays, each spread a
// little, pushing what it hits, telling the hit object it took damage and leaving an impact that
// fits the surface. Every gun sets the first five fields when it comes up.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Registry.h"
#include "platform/physics/Physics.h"

namespace sky {

class AudioSource;

class raycastfire : public Component {
 public:
  // Push given to a rigid body that is hit (along the gun's aim, at the hit point).
  float force = 500;
  // Damage each ray deals.
  float damage = 50;
  // Ray length.
  float range = 100;
  // Layers the rays can hit.
  LayerSet mask;
  // Rays per trigger pull.
  int projectilecount = 1;
  // Spread: each ray leans up to this far along the rig's up and right axes.
  float inaccuracy = 0.1f;
  // Impacts by surface: untagged, then the tagged surfaces, then flesh, then no decal.
  TemplateRef impactnormal;
  TemplateRef impactconcrete;
  TemplateRef impactwood;
  TemplateRef impactblood;
  TemplateRef impactwater;
  TemplateRef impactmetal;
  TemplateRef impactglass;
  TemplateRef impactnodecal;
  // What the hunter hears and sees when a ray hurts quarry: a tick, and the display's hit marker
  // flashed for `hitMarkerSeconds`.
  Ref<AudioSource> hitAudio;
  std::string hitSound = "hit_tick";
  float hitMarkerSeconds = 0.12f;
  // Length of the buzz a hit gives where the device can vibrate.
  static constexpr int kHitBuzzMs = 40;

  // Bullet marks stay this long, and no more than this many at once (the oldest go first), so
  // that a long fight does not fill the scene with them.
  static constexpr float kImpactSeconds = 30.0f;
  static constexpr int kMaxImpacts = 48;

  // One trigger pull: `projectilecount` rays.
  void fire();
  // One ray.
  void firebullet();
  void HideHitMarker();

 private:
  // The impact a surface of this tag takes, or null for a tag without one.
  const TemplateRef* impactFor(const std::string& tag) const;
  void spawnImpact(const TemplateRef& impact, const RayHit& hit, SceneObject* attachTo);
  void showHit();
  SceneObject* hitMarker();
  ObjectRef hitMarker_;
};

}  // namespace sky
