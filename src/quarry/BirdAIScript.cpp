/*
 * Steps a ground bird through its states and, in a separate component, plays its calls. Each step
 * looks for danger first, which can turn Idle or walk into Alert. Alert halts the bird and, if it
 * can fly, schedules ActivateRun(), after which it heads for the escape point; no step leads back
 * to walking. Damage() brings in the first hit on a two-shot bird and passes it to Death(), which
 * startles such a bird but destroys a one-shot one.
 */
#include "quarry/BirdAIScript.h"

#include <algorithm>
#include <limits>

#include "hunt/GameMaster.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/navigation/GroundAgent.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"

namespace sky {

namespace {

// Returns null when nothing carries the tag; of two equally near objects the first found wins.
SceneObject* nearestTagged(const char* tag, const Vec3& from) {
  std::vector<SceneObject*> found;
  rt().findAllWithTag(tag, found);
  SceneObject* best = nullptr;
  float bestDist = std::numeric_limits<float>::max();
  for (SceneObject* o : found) {
    const float d = glm::length(o->transform().position() - from);
    if (d < bestDist) bestDist = d, best = o;
  }
  return best;
}

// Goes depth first, each object before its own children, so the order of the scene tree is the
// order of the route.
void collectBelow(Transform& t, std::vector<ObjectRef>& out) {
  for (Transform* c : t.children()) {
    out.emplace_back(&c->object());
    collectBelow(*c, out);
  }
}

}  // namespace

void BirdAIScript::onCreate() {
  if (!agent) agent = object().get<GroundAgent>();
  clips_ = object().getInChildren<ClipPlayer>(true);
  look_ = object().getInChildren<MeshRenderer>(true);
}

ClipPlayer* BirdAIScript::clips() { return clips_.get(); }

void BirdAIScript::onFirstFrame() {
  if (!agent) agent = object().get<GroundAgent>();
  waypointIndex = 1;
  takeWaypoints();
  if (!RunPoint) RunPoint = nearestTagged("RunPoint", transform().position());
}

void BirdAIScript::takeWaypoints() {
  if (!WayPointContainer) WayPointContainer = nearestTagged("WayPoints", transform().position());
  SceneObject* c = WayPointContainer.get();
  if (!c) return;
  // Entry 0 is the container itself, which is never a goal.
  waypoint.clear();
  waypoint.emplace_back(c);
  collectBelow(c->transform(), waypoint);
}

void BirdAIScript::flap(bool on) {
  MeshRenderer* m = look_.get();
  if (!m) return;
  m->phaseSpeed = on ? flapSpeed : 0.0f;
  // runStep() calls this every frame; comparing the names first means the mesh is swapped only
  // once.
  if (on && !flyMesh.empty() && m->mesh.value != flyMesh) m->mesh = MeshName(flyMesh);
}

void BirdAIScript::onStep() {
  // Comes before the switch so that a startled bird halts in the same frame.
  watchForDanger();
  GroundAgent* a = agent.get();
  switch (Anim) {
    case AnimState::walk:
      if (WayPointContainer) walkStep();
      break;
    case AnimState::Idle:
      if (ClipPlayer* p = clips()) p->crossFade(AnimationIdle);
      if (a) a->halt();
      break;
    case AnimState::run:
      if (CanFly)
        runStep();
      else if (a)
        a->halt();  // a bird that cannot fly stays where it is, rather than walking on to its last goal
      break;
    case AnimState::Alert:
      if (a) a->halt();
      if (!CanFly) break;
      // Asked once: the first call switches the state, so asking again every frame only piled up calls.
      if (!isCallPending("ActivateRun")) callLater("ActivateRun", 3);
      break;
  }
}

void BirdAIScript::walkStep() {
  GroundAgent* a = agent.get();
  if (ClipPlayer* p = clips()) p->crossFade(AnimationWalk);
  if (a) {
    a->speed = WalkSpeed;
    a->carryOn();
  }
  // A container with nothing below it has no goal: the bird waits where it is.
  if (waypoint.size() < 2) return;
  // The index and the list are public and may change separately, so an index outside the goals
  // goes back to 1.
  if (waypointIndex < 1 || waypointIndex >= static_cast<int>(waypoint.size())) waypointIndex = 1;
  SceneObject* goal = waypoint[static_cast<std::size_t>(waypointIndex)].get();
  if (!goal) {
    // A goal that no longer exists is passed over, and the next one is tried on the next step.
    // With three goals the index runs 1, 2, 3, 1, never reaching the container at 0.
    waypointIndex = waypointIndex + 1 >= static_cast<int>(waypoint.size()) ? 1 : waypointIndex + 1;
    return;
  }
  distance = glm::length(goal->transform().position() - transform().position());
  if (distance >= 3) {
    // The goal is set again only if there is none or the waypoint has moved by more than 0.5, not
    // on every frame.
    if (a && (!a->hasGoal() || glm::length(a->goal() - goal->transform().position()) > 0.5f))
      a->setGoal(goal->transform().position());
  } else {
    waypointIndex = waypointIndex + 1 >= static_cast<int>(waypoint.size()) ? 1 : waypointIndex + 1;
  }
}

void BirdAIScript::runStep() {
  GroundAgent* a = agent.get();
  SceneObject* escape = RunPoint.get();
  if (a) {
    a->carryOn();
    a->speed = RunSpeed;
  }
  if (escape) {
    distance = glm::length(escape->transform().position() - transform().position());
    if (a && !a->hasGoal()) a->setGoal(escape->transform().position());
    // On taking off the agent may still hold its last waypoint as goal. That is replaced if it
    // lies more than 6.5 from the escape point; a nearer one is kept.
    if (a && a->hasGoal() && glm::length(a->goal() - escape->transform().position()) > 6.5f)
      a->setGoal(escape->transform().position());
  }
  if (ClipPlayer* p = clips()) {
    p->crossFade(AnimationFly);
    if (p->hasClip(AnimationFly)) p->setSpeed(AnimationFly, 0.7f);
  }
  flap(true);
}

bool BirdAIScript::shotLandedNear() {
  const bool firing = GameMaster::isFiring;
  // Only the change from not firing to firing counts, so a trigger held for many frames is one
  // shot. This needs a call on every step to keep wasFiring_ current.
  const bool pulled = firing && !wasFiring_;
  wasFiring_ = firing;
  if (!pulled) return false;
  SceneObject* hunter = rt().findWithTag("Player");
  if (!hunter) return false;
  // The aim is taken from the hunter's camera if there is one, else from the hunter's own
  // transform.
  Transform* eye = hunter->transform().find("Camera");
  const Transform& from = eye ? *eye : hunter->transform();
  // Where the hunter's aim lands: the first thing along it, or 100 m out.
  const auto hit = Physics::nearestHit(from.position(), from.forward(), 100.0f, Physics::allBut({8}));
  const Vec3 landed = hit ? hit->point : from.position() + from.forward() * 100.0f;
  // Measured from where the shot lands, not from the hunter: at the default of 15, a hit 12 m from
  // the bird startles it however far away the hunter stands.
  return glm::length(landed - transform().position()) <= startleShotDistance;
}

void BirdAIScript::watchForDanger() {
  // Asked before the state test, because returning first would leave wasFiring_ stale while the
  // bird is alert or flying.
  const bool shot = shotLandedNear();
  if (Anim != AnimState::Idle && Anim != AnimState::walk) return;
  const SceneObject* hunter = rt().findWithTag("Player");
  const bool close =
      hunter && glm::length(hunter->transform().position() - transform().position()) <= startleHunterDistance;
  if (shot || close) Anim = AnimState::Alert;
}

void BirdAIScript::ActivateRun() { Anim = AnimState::run; }

void BirdAIScript::Death() {
  if (deadState == DeadState::TwoShot) {
    // The bird survives its first hit and either flies at once or goes through Alert first. It
    // counts as a one-shot bird only after the delay below.
    Anim = Random::value() < 0.5f ? AnimState::run : AnimState::Alert;
    callLater("OneShotInvoke", 2);
  } else {
    rt().destroy(&object());
  }
}

void BirdAIScript::OneShotInvoke() { deadState = DeadState::OneShot; }

void BirdAIScript::Damage(float) {
  // Acts once per bird: hit_ stops further hits while the state is still TwoShot, and the state
  // itself does so after OneShotInvoke(). One-shot birds ignore this call; Death() is what
  // destroys them.
  if (deadState != DeadState::TwoShot || hit_) return;
  hit_ = true;
  Death();
}

// The first call may come sooner than minWait. The max() keeps the bounds in order: a maxWait of
// 0.2 gives a range of 0.5 to 0.5.
void BirdCalls::onFirstFrame() { next_ = rt().time().gameTime + Random::range(0.5f, std::max(maxWait, 0.5f)); }

void BirdCalls::onStep() {
  if (clip.empty() || rt().time().gameTime < next_) return;
  if (AudioSource* a = object().get<AudioSource>()) a->playOnce(clip, volume);
  // Bounds entered the wrong way round are swapped, so 10 and 4 still wait between 4 and 10. The
  // wait counts from now, so a late frame does not bring calls in a burst.
  next_ = rt().time().gameTime + Random::range(std::min(minWait, maxWait), std::max(minWait, maxWait));
}

static const bool callsRegistered = registerComponent<BirdCalls>("BirdCalls", [](auto& t) {
  t.field("clip", &BirdCalls::clip)
      .field("minWait", &BirdCalls::minWait)
      .field("maxWait", &BirdCalls::maxWait)
      .field("volume", &BirdCalls::volume);
});

// The delayed calls name ActivateRun and OneShotInvoke as text, so the operation names here must
// match those strings.
static const bool registered = registerComponent<BirdAIScript>("BirdAIScript", [](auto& t) {
  t.field("deadState", &BirdAIScript::deadState)
      .field("Anim", &BirdAIScript::Anim)
      .field("CanFly", &BirdAIScript::CanFly)
      .field("RunPoint", &BirdAIScript::RunPoint)
      .field("WayPointContainer", &BirdAIScript::WayPointContainer)
      .field("AnimationIdle", &BirdAIScript::AnimationIdle)
      .field("AnimationWalk", &BirdAIScript::AnimationWalk)
      .field("AnimationFly", &BirdAIScript::AnimationFly)
      .field("WalkSpeed", &BirdAIScript::WalkSpeed)
      .field("RunSpeed", &BirdAIScript::RunSpeed)
      .field("startleShotDistance", &BirdAIScript::startleShotDistance)
      .field("startleHunterDistance", &BirdAIScript::startleHunterDistance)
      .field("flapSpeed", &BirdAIScript::flapSpeed)
      .field("flyMesh", &BirdAIScript::flyMesh)
      .op("ActivateRun", &BirdAIScript::ActivateRun)
      .op("Death", &BirdAIScript::Death)
      .op("OneShotInvoke", &BirdAIScript::OneShotInvoke)
      .op("Damage", &BirdAIScript::Damage);
});

}  // namespace sky
