/*
 * Carries the behaviour of a gun in the hunter's hands: its links to other objects, ammunition,
 * poses, fields of view, sounds and effects. onCreate finds the partners, onFirstFrame fixes the
 * magazine size and runs onstart, and onstart hands the gun's values to raycastfire and
 * weaponselector before it plays the ready clip or takes up a reload that was cut short. The pose
 * methods move the gun a step at a time and set targets that blendFields and turnTowardWanted
 * approach, so they work only when called again and again. The flags canaim, canfire, canreload
 * and isreloading tie these parts together.
 */
#include "player/GunBase.h"

#include <algorithm>

#include "platform/animation/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/ShortLivedBodies.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/ViewCamera.h"
#include "player/camerarotate.h"
#include "player/playercontroller.h"
#include "player/raycastfire.h"
#include "player/weaponselector.h"
#include "state/DataCentre.h"

namespace sky {

// One value shared by all guns. It scales the main camera's targets only; the weapon camera's
// field of view is used as set.
float GunBase::fieldOfViewScale = 1.0f;
namespace {

// Moves by a fixed distance and lands exactly on the target: 1 unit away with a step of 0.4 takes
// three calls. Equal points return early, so there is no division by a zero length.
Vec3 moveTowards(const Vec3& from, const Vec3& to, float maxStep) {
  const Vec3 d = to - from;
  const float length = glm::length(d);
  if (length <= maxStep || length == 0.0f) return to;
  return from + d / length * maxStep;
}

// The clamp keeps a long frame from carrying the value past its target.
float blend(float from, float to, float k) { return from + (to - from) * std::clamp(k, 0.0f, 1.0f); }

}  // namespace

void GunBase::onCreate() {
  // A gun sits under the hunter it belongs to: without a setting, that is the player.
  for (Transform* t = transform().parent(); t && !player; t = t->parent())
    if (t->object().get<playercontroller>()) player = &t->object();
  // A partner that is not found leaves its link as it was. The methods here test a link before
  // using it, so a gun without a recoil camera, for example, simply has no camera recoil.
  if (SceneObject* r = rayfirer.get()) weaponfirer = r->get<raycastfire>();
  if (SceneObject* p = player.get()) playercontrol = p->get<playercontroller>();
  myanimation = object().get<ClipPlayer>();
  if (SceneObject* c = recoilCamera.get()) cameracontroller = c->get<camerarotate>();
}

void GunBase::onFirstFrame() {
  // The rounds loaded at the start define the magazine: a gun that begins with 5 gets a clipSize
  // of 5, whatever the field held. This must come before onstart, which compares the two.
  clipSize = currentammo;
  nextField = normalFOV * fieldOfViewScale;
  weaponnextfield = weaponnormalFOV;
  if (ClipPlayer* a = myanimation.get()) a->stop();
  onstart();
}

void GunBase::onstart() {
  if (AudioSource* s = myAudioSource.get()) s->Stop();
  if (AudioSource* s = fireAudioSource.get()) s->Stop();
  // A second try, for a firer that onCreate did not find.
  if (!weaponfirer)
    if (SceneObject* r = rayfirer.get()) weaponfirer = r->get<raycastfire>();
  // Overwrites whatever values the firer held, so its shots follow this gun from here on.
  if (raycastfire* f = weaponfirer.get()) {
    f->inaccuracy = inaccuracy;
    f->damage = damage;
    f->range = range;
    f->force = force;
    f->projectilecount = projectilecount;
  }
  // The reserve is handed over only when the link is first made; later runs skip this, and changes
  // go through transferCartridges.
  if (!inventory) {
    if (SceneObject* p = player.get()) inventory = p->get<weaponselector>();
    if (weaponselector* inv = inventory.get()) inv->InitCurrentWeaponAmmo(ammo);
  }
  // The read-out shows this gun's magazine from the frame it comes up, not the last gun's.
  if (weaponselector* inv = inventory.get()) inv->currentammo = currentammo;
  showAim(false);
  // reload() refuses while a clip is playing, so the animation is stopped before a cut reload can
  // be taken up again.
  if (ClipPlayer* a = myanimation.get()) a->stop();
  // A reload cut short by hiding the gun starts again when it comes back.
  const bool resume = isreloading || (cutReload_ && currentammo != clipSize && ammo > 0);
  // Cleared once it has been read, so one cut gives one new attempt. With 2 of 5 rounds in the
  // magazine and 10 in reserve, a cut reload starts again; with a full magazine or an empty
  // reserve the gun just gets ready.
  cutReload_ = false;
  if (resume) {
    reload();
    return;
  }
  showObject(clipShell, true);
  playSound(myAudioSource.get(), readySound);
  playClip(readyAnim);
  canaim = canfire = true;
  if (showsAimWhenReady()) showAim(true);
}

void GunBase::doRetract() { playClip(hideAnim); }

void GunBase::pickAmmo(int total) {
  // The argument is the new total, not an addition: with 3 in reserve, pickAmmo(10) leaves 10.
  ammo = total;
  // Cartridges picked up after running dry make the gun reloadable again.
  if (ammo > 0) canreload = true;
}

void GunBase::onHide() {
  // The reload routine dies with the hidden gun: give back what it had taken, or the hunter keeps
  // a gun that can neither fire, reload nor be changed. The magazine keeps what it already got.
  if (isreloading) {
    isreloading = false;
    // isreloading has just been cleared, so this is what tells onstart that a reload was under
    // way.
    cutReload_ = true;
    endReload();
  }
  // magazineOut and muzzleFlash may have been stopped in the middle of their waits, so the end
  // state of both is set here.
  showObject(clipShell, true);
  showObject(muzzle, false);
}

void GunBase::reload() {
  // The guard keeps a second request from starting another pair of routines, which would take
  // cartridges twice.
  if (animating() || !canreload || isreloading) return;
  const float length = clipLength(reloadAnim);
  // The two routines run side by side. For a clip of 2 seconds, reloadRoutine gets the full 2 and
  // the magazine stays out of sight for the first 1. Without a clip both times are 0.
  startRoutine(reloadRoutine(length));
  startRoutine(magazineOut(length / 2));
  playSound(myAudioSource.get(), reloadSound);
  playClip(reloadAnim);
}

// Gives back aiming, weapon changes and climbing. canfire is not touched here; standing() sets it.
void GunBase::endReload() {
  canaim = true;
  isreloading = false;
  if (weaponselector* inv = inventory.get()) inv->canswitch = true;
  if (playercontroller* p = playercontrol.get()) p->canclimb = true;
}

// A gun without a clip player counts as idle, so it can still reload.
bool GunBase::animating() const {
  const ClipPlayer* a = myanimation.get();
  return a && a->isPlaying();
}

void GunBase::playClip(const std::string& clip) {
  if (ClipPlayer* a = myanimation.get(); a && !clip.empty()) a->play(clip);
}

float GunBase::clipLength(const std::string& clip) const {
  const ClipPlayer* a = myanimation.get();
  return a && !clip.empty() ? a->clipLength(clip) : 0.0f;
}

void GunBase::playSound(AudioSource* source, const std::string& clip) {
  if (!source || clip.empty()) return;
  source->clip = clip;
  source->loop = false;
  // The gun's own sounds follow the effects volume like every other effect (full volume at 1).
  source->volume = DataCentre::SOUND;
  source->Play();
}

void GunBase::playShotSound() {
  AudioSource* s = fireAudioSource.get();
  if (!s || fireSound.empty()) return;
  s->clip = fireSound;
  // A small random change keeps repeated shots from sounding identical: a random value of 0.5
  // gives a pitch of 0.95.
  s->pitch = 0.9f + 0.1f * Random::value();
  s->Play();
}

void GunBase::showAim(bool visible) {
  if (weaponselector* inv = inventory.get()) inv->showAIM(visible);
}

void GunBase::showObject(const ObjectRef& o, bool visible) {
  if (SceneObject* s = o.get()) s->setActive(visible);
}

// Keeps the camera between calls and looks it up again once it is gone or no longer live. The
// result can be null.
ViewCamera* GunBase::mainCamera() {
  if (!mainCamera_ || !mainCamera_->isLive()) mainCamera_ = ViewCamera::main();
  return mainCamera_.get();
}

// Covers a share of the remaining distance each time, so the zoom slows as it nears its target.
// With dt 0.05 the share is 0.1, and 60 on the way to 40 becomes 58.
void GunBase::blendFields(float dt) {
  if (ViewCamera* c = mainCamera()) c->fieldOfView = blend(c->fieldOfView, nextField, 2 * dt);
  if (ViewCamera* w = weaponcamera.get()) w->fieldOfView = blend(w->fieldOfView, weaponnextfield, 2 * dt);
}

bool GunBase::playerRunning() const {
  const playercontroller* p = playercontrol.get();
  return p && p->running;
}

// Moves at twice the given step, so the gun goes down faster than it comes up. The wanted rotation
// stays as the previous pose left it.
void GunBase::lowered(float step) {
  canaim = canfire = false;
  transform().setLocalPosition(moveTowards(transform().localPosition(), retractPos, 2 * step));
  nextField = normalFOV * fieldOfViewScale;
  weaponnextfield = weaponnormalFOV;
}

void GunBase::runningPose(float step) {
  canfire = false;
  transform().setLocalPosition(moveTowards(transform().localPosition(), runposition, step));
  wantedrotation = Vec3(runXrotation, runYrotation, 0);
  nextField = normalFOV * fieldOfViewScale;
  weaponnextfield = weaponnormalFOV;
}

// Allows firing on every call, so the caller must choose this pose only when the gun may shoot.
// The recoil value set here is what kick() passes to the camera, five times stronger from the hip
// than when aimed.
void GunBase::standing(bool aimed, float step) {
  canfire = true;
  wantedrotation = Vec3(0);
  inaccuracy = aimed ? spreadAim : spreadNormal;
  transform().setLocalPosition(moveTowards(transform().localPosition(), aimed ? aimposition : normalposition, step));
  nextField = (aimed ? aimFOV : normalFOV) * fieldOfViewScale;
  weaponnextfield = aimed ? weaponaimFOV : weaponnormalFOV;
  recoil = aimed ? 1.0f : 5.0f;
}

void GunBase::turnTowardWanted(float step) {
  const Quat from = transform().localRotation();
  Quat to = quatFromEuler(wantedrotation);
  // A quaternion and its negative are the same rotation, but blending toward the one with a
  // negative dot product would swing the gun the long way.
  if (glm::dot(from, to) < 0) to = -to;  // the short way round
  const float k = std::clamp(3 * step, 0.0f, 1.0f);
  // A weighted sum of two rotations is shorter than unit length, so it is normalised before use. A
  // step of 0.1 turns the gun about 0.3 of the way.
  transform().setLocalRotation(glm::normalize(from * (1.0f - k) + to * k));
}

// Shifts the gun by 0.01 to 0.05 along negative z. Nothing here takes that back; the next pose
// calls pull the gun to its place again.
void GunBase::kick() {
  Vec3 p = transform().localPosition();
  p.z += Random::range(-0.05f, -0.01f);
  transform().setLocalPosition(p);
  if (camerarotate* c = cameracontroller.get()) c->dorecoil(recoil);
}

void GunBase::transferCartridges() {
  // The rounds left in the magazine go with it: a full magazine comes from the reserve.
  const int taken = std::min(clipSize, ammo);
  // With clipSize 5, 2 rounds left and 8 in reserve, the magazine becomes 5 and the reserve 3, and
  // the 2 are lost. With 3 in reserve the magazine gets 3. An empty reserve would empty the
  // magazine, so ammo should be above 0 before this is called.
  currentammo = taken;
  ammo -= taken;
  if (weaponselector* inv = inventory.get()) inv->UpdateCurrentWeaponAmmo(ammo);
}

Task GunBase::muzzleFlash() {
  if (SceneObject* smoke = muzzlesmoke.get())
    if (ParticleEmitter* e = smoke->get<ParticleEmitter>()) e->burst(1);
  if (SceneObject* m = muzzle.get()) {
    // A random roll about z makes each flash look different.
    m->transform().setLocalRotation(quatFromEuler(Vec3(0, 0, Random::range(0.0f, 360.0f))));
    m->setActive(true);
  }
  co_await waitGameSeconds(0.05);
  showObject(muzzle, false);
}

// The ejection point is read after the delay, so the casing leaves from where the gun is by then.
// Without a shell, an ejection point or a spawned object the routine ends quietly.
Task GunBase::ejectShell(float delay) {
  co_await waitGameSeconds(delay);
  const Transform* at = shellPos ? &shellPos->transform() : nullptr;
  if (!shell || !at) co_return;
  SceneObject* casing = rt().spawn(shell, at->position(), at->rotation());
  if (!casing) co_return;
  if (PhysicsBody* body = casing->get<PhysicsBody>()) {
    // The push is relative to the casing, which was spawned with the rotation of shellPos, so
    // casings fly out the same way relative to the gun wherever the hunter faces.
    body->AddRelativeForce(Vec3(30, 80, 0), ForceMode::Force);
    body->AddLocalTorque(Vec3(500, 20, 800), ForceMode::Force);
  }
  if (ShortLivedBodies* keeper = shortLivedBodies()) keeper->keep(casing, "casings", kCasingSeconds, kMaxCasings);
}

Task GunBase::magazineOut(float seconds) {
  showObject(clipShell, false);
  co_await waitGameSeconds(seconds);
  showObject(clipShell, true);
}

// The variable exists so that registration runs during static initialisation. The quoted names are
// independent of the C++ ones, so anything that looks a member up by name depends on the string
// staying the same. cutReload_ and mainCamera_ are not registered.
static const bool registered = registerAbstract<GunBase>("GunBase", [](auto& t) {
  t.field("normalposition", &GunBase::normalposition)
      .field("aimposition", &GunBase::aimposition)
      .field("retractPos", &GunBase::retractPos)
      .field("aimFOV", &GunBase::aimFOV)
      .field("normalFOV", &GunBase::normalFOV)
      .field("weaponnormalFOV", &GunBase::weaponnormalFOV)
      .field("weaponaimFOV", &GunBase::weaponaimFOV)
      .field("speed", &GunBase::speed)
      .field("myAudioSource", &GunBase::myAudioSource)
      .field("fireAudioSource", &GunBase::fireAudioSource)
      .field("emptySound", &GunBase::emptySound)
      .field("fireSound", &GunBase::fireSound)
      .field("readySound", &GunBase::readySound)
      .field("reloadSound", &GunBase::reloadSound)
      .field("projectilecount", &GunBase::projectilecount)
      .field("inaccuracy", &GunBase::inaccuracy)
      .field("spreadNormal", &GunBase::spreadNormal)
      .field("spreadAim", &GunBase::spreadAim)
      .field("force", &GunBase::force)
      .field("damage", &GunBase::damage)
      .field("range", &GunBase::range)
      .field("recoil", &GunBase::recoil)
      .field("fireAnim", &GunBase::fireAnim)
      .field("fireAnimSpeed", &GunBase::fireAnimSpeed)
      .field("reloadAnim", &GunBase::reloadAnim)
      .field("readyAnim", &GunBase::readyAnim)
      .field("hideAnim", &GunBase::hideAnim)
      .field("shell", &GunBase::shell)
      .field("shellPos", &GunBase::shellPos)
      .field("shellejectdelay", &GunBase::shellejectdelay)
      .field("ammo", &GunBase::ammo)
      .field("currentammo", &GunBase::currentammo)
      .field("clipSize", &GunBase::clipSize)
      .field("muzzle", &GunBase::muzzle)
      .field("muzzlesmoke", &GunBase::muzzlesmoke)
      .field("clipShell", &GunBase::clipShell)
      .field("weaponcamera", &GunBase::weaponcamera)
      .field("recoilCamera", &GunBase::recoilCamera)
      .field("runXrotation", &GunBase::runXrotation)
      .field("runYrotation", &GunBase::runYrotation)
      .field("runposition", &GunBase::runposition)
      .field("nextField", &GunBase::nextField)
      .field("weaponnextfield", &GunBase::weaponnextfield)
      .field("wantedrotation", &GunBase::wantedrotation)
      .field("canaim", &GunBase::canaim)
      .field("canfire", &GunBase::canfire)
      .field("canreload", &GunBase::canreload)
      .field("retract", &GunBase::retract)
      .field("isreloading", &GunBase::isreloading)
      .field("rayfirer", &GunBase::rayfirer)
      .field("player", &GunBase::player)
      .field("weaponfirer", &GunBase::weaponfirer)
      .field("playercontrol", &GunBase::playercontrol)
      .field("inventory", &GunBase::inventory)
      .field("cameracontroller", &GunBase::cameracontroller)
      .field("myanimation", &GunBase::myanimation)
      .op("doRetract", &GunBase::doRetract)
      .op("doNormal", &GunBase::doNormal)
      .op("pickAmmo", &GunBase::pickAmmo)
      .op("onstart", &GunBase::onstart)
      .op("reload", &GunBase::reload)
      .op("fire", &GunBase::fire);
});

}  // namespace sky
