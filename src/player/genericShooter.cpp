/*
 * Runs the gun frame by frame: onStep passes on the spread, moves the gun toward its pose, deals
 * with an empty magazine and last of all fires. A reload is a routine spread over many frames, and
 * its isreloading flag is what holds the fire in onStep meanwhile.
 */
#include "player/genericShooter.h"

#include "hunt/GameMaster.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"
#include "platform/input/Controls.h"
#include "player/playercontroller.h"
#include "player/raycastfire.h"
#include "player/weaponselector.h"

namespace sky {

Task genericShooter::reloadRoutine(float length) {
  if (playercontroller* p = playercontrol.get()) p->canclimb = false;
  if (weaponselector* inv = inventory.get()) inv->canswitch = false;
  canaim = false;
  isreloading = true;
  co_await waitGameSeconds(length / 2);
  // The cartridges change place halfway through the clip; a reload cut short before this point
  // leaves both counts as they were.
  transferCartridges();
  co_await waitGameSeconds(length / 2);
  endReload();
}

void genericShooter::fire() {
  // This paces the gun: the next shot waits until the shot clip has ended.
  if (animating()) return;
  kick();
  startRoutine(muzzleFlash());
  if (raycastfire* f = weaponfirer.get()) f->fire();
  playShotSound();
  if (ClipPlayer* a = myanimation.get(); a && !fireAnim.empty()) a->setSpeed(fireAnim, fireAnimSpeed);
  playClip(fireAnim);
  --currentammo;
  startRoutine(ejectShell(shellejectdelay));
  // If this request is refused, outOfCartridges repeats it every frame while the magazine is empty
  // and the reserve is not.
  if (currentammo <= 0) reload();
}

void genericShooter::outOfCartridges() {
  if (currentammo > 0) return;
  if (ammo > 0) {
    reload();
    return;
  }
  canfire = canreload = false;
  AudioSource* s = myAudioSource.get();
  if (GameMaster::isZooming && s && !s->isPlaying()) playSound(s, emptySound);
}

void genericShooter::onStep() {
  const float dt = rt().time().gameDelta;
  const Controls* controls = rt().system<Controls>();
  if (controls && controls->button("Reload") && currentammo != clipSize && ammo > 0) reload();
  if (raycastfire* f = weaponfirer.get()) f->inaccuracy = inaccuracy;  // the spread of the last frame
  blendFields(dt);
  if (weaponselector* inv = inventory.get()) inv->currentammo = currentammo;

  const float step = speed * dt;
  if (retract)
    lowered(step);
  else if (playerRunning())
    runningPose(step);
  else
    standing(GameMaster::isZooming, step);
  turnTowardWanted(step);
  // Must come before the firing test, so that a gun with no cartridges left has canfire cleared in
  // the same frame.
  outOfCartridges();

  if (!isreloading && canfire) {
    showAim(weaponnextfield != weaponaimFOV);  // from the hip only
    if (GameMaster::isFiring) fire();
  } else {
    showAim(false);
  }
}

static const bool registered =
    registerComponent<genericShooter>("genericShooter", [](auto& t) { t.template base<GunBase>(); });

}  // namespace sky
