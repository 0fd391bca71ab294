#pragma once
// A dangerous four-legged beast on the navigation mesh: it wanders round where it started,
// steers away from walls, charges the hunter it sees and bites him at close range (the bite
// moment of its attack clip calls Attack()). It keeps its own hit points and carcass; its kill
// is not counted as a bird.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Registry.h"
#include "platform/physics/Physics.h"

namespace sky {

class Animator;
class AudioSource;
class GroundAgent;

class creeper : public Component {
 public:
  float wanderRadius = 10;
  float wanderTimer = 5;
  float hitpoints = 100;
  TemplateRef spawnobject;
  Ref<GroundAgent> agent;
  float walkspeed = 2;
  float runspeed = 5;
  float timer = 0;
  Ref<Animator> animator;
  ObjectRef player;
  float viewangle = 60;
  float viewdistance = 20;
  float attackdistance = 1.5f;
  Ref<AudioSource> myaudio;
  std::vector<std::string> hurtSounds;
  float oldhitpoints = 100;
  LayerSet mask = LayerSet::all();
  float walltreshold = 2;
  Vec3 hitreactionVector{0};
  Vec3 startposition{0};

  void onCreate() override;
  void onFirstFrame() override;
  void onStep() override;

  void Damage(float amount);
  void hitvector(Vec3 point);
  void Attack();
  // A random point of the ball round `origin`, moved onto the mesh within `distance`; none when
  // no mesh point is that near.
  static std::optional<Vec3> RandomNavSphere(const Vec3& origin, float distance, int areaMask);

  // Whether the hunter is inside the view cone now.
  bool seesPlayer(Vec3* toPlayer = nullptr) const;

 private:
  void die();
  void wander(float dt);
  void turnBy(float degrees, float dt);
  bool probe(const Vec3& direction) const;
  bool dead_ = false;
};

}  // namespace sky
