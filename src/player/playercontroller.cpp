/*
 * Runs the hunter's body once a step: input and the camera's yaw become walking axes, climb or
 * walk turns them into moveDirection, and the character controller carries that out. Ground
 * contact is read before the move to choose the kind of motion and again after it to detect
 * take-off and landing. Damage only lowers hitpoints; the next onStep sees that they have run out
 * and swaps the body for its fallen template. The vertical part of moveDirection, airTime and
 * prevGrounded carry over between steps, so the order inside onStep matters.
 */
#include "player/playercontroller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/Messages.h"
#include "hunt/HUDMenuController.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/input/Controls.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/ViewCamera.h"
#include "platform/ui/Widgets.h"
#include "player/playerrotate.h"
#include "player/weaponselector.h"

namespace sky {
namespace {

// Bounds the easing factors made from a rate times the frame time, which would pass 1 and
// overshoot on a long frame.
float clamp01(float t) { return std::min(std::max(t, 0.0f), 1.0f); }

// The weapon and head animators take the same parameters; either may be missing.
void setBoolOnBoth(const Ref<Animator>& a, const Ref<Animator>& b, const char* name, bool value) {
  if (Animator* x = a.get()) x->setBool(name, value);
  if (Animator* y = b.get()) y->setBool(name, value);
}

}  // namespace

// The cry is decided on the health before this hit, so a fatal blow is still heard. Nothing is
// clamped here: hitpoints may go below zero. A hit of 30 sends a kick of 10.
void playercontroller::Damage(float amount) {
  // A jolt that settles back: a gun's lasting kick, repeated at every bite, would tip the view to
  // the sky while the beast is still at the hunter's legs.
  if (SceneObject* cam = recoilCamera.get()) cam->send(msg::flinch, amount / 3.0f, Receiver::NotRequired);

  const AudioSource* steps = myAudioSource.get();
  // Fewer than two cries cannot avoid a repeat; such a player stays silent instead.
  if (!(steps && steps->isPlaying()) && hitpoints >= 0 && hurtsounds.size() >= 2) {
    // Index 0 holds the last cry and is left out. The upper bound has to be exclusive: with three
    // cries the pick is 1 or 2.
    const int n = Random::range(1, static_cast<int>(hurtsounds.size()));
    // A copy, because the slot it comes from is overwritten before the cry is stored at the front.
    const std::string cry = hurtsounds[static_cast<std::size_t>(n)];
    if (AudioSource* voice = myAudioSource2.get()) {
      voice->clip = cry;
      voice->pitch = 0.9f + 0.1f * Random::value();
      voice->Play();
    }
    // The cry just heard goes to the front, out of reach of the next pick.
    hurtsounds[static_cast<std::size_t>(n)] = hurtsounds[0];
    hurtsounds[0] = cry;
  }

  hitpoints -= amount;
}

// Changes no health. A fall calls Damage without this, so it leaves the last bite's place and time
// as they were.
void playercontroller::HurtFrom(Vec3 where) {
  hurtFrom = where;
  hurtTime = static_cast<float>(rt().time().gameTime);
}

// The same upward ray guards both directions, so a low ceiling leaves the stance as it is. Only
// the flag flips here; the capsule and the camera target follow when applyCapsule next runs.
void playercontroller::crouchcheck() {
  if (!Physics::nearestHit(transform().position(), Vec3(0, 1, 0), 2.2f, mask)) crouching = !crouching;
}

void playercontroller::onCreate() {
  // Made anew for each player, whereas the handles below are looked up only where the scene left
  // them empty.
  reference = rt().create("reference");
  if (!controller) controller = object().get<CharacterController>();
  if (!rotatescript) rotatescript = object().get<playerrotate>();
  if (!inventory) inventory = object().get<weaponselector>();
  if (!weaponanimator)
    if (SceneObject* w = weaponroot.get()) weaponanimator = w->get<Animator>();
  if (!headanimator)
    if (SceneObject* h = head.get()) headanimator = h->get<Animator>();
  if (!hudMenuController) hudMenuController = rt().findFirst<HUDMenuController>();
}

void playercontroller::onFirstFrame() {
  speed = normalspeed;
  // Starts the flash invisible, with no fade time.
  if (ui::Image* flash = painflashtexture.get()) flash->fadeAlpha(0.0f, 0.0f, true);
  cameranextposition = camerahighposition;
  if (!hudMenuController) hudMenuController = rt().findFirst<HUDMenuController>();
}

void playercontroller::bindDisplay() {
  // Asked again on every step until a display turns up, since it may enter the scene after the
  // player.
  if (!hudMenuController) hudMenuController = rt().findFirst<HUDMenuController>();
  if (HUDMenuController* hud = hudMenuController.get()) {
    // The display's labels win; one it lacks stays as the scene set it here.
    if (hud->healthtext) healthtext = hud->healthtext;
    if (hud->painflashtexture) painflashtexture = hud->painflashtexture;
  }
}

// Prefers the camera now rendering and falls back on mycamera; null when there is neither. Its
// height is eased for crouching, while the walking axes take their yaw from mycamera.
Transform* playercontroller::mainCameraTransform() const {
  if (ViewCamera* cam = ViewCamera::main()) return &cam->transform();
  if (SceneObject* cam = mycamera.get()) return &cam->transform();
  return nullptr;
}

void playercontroller::keepLooping(AudioSource& source, const std::string& clip) {
  if (source.clip != clip) {
    source.Stop();  // a new clip starts from its beginning
    source.clip = clip;
  }
  if (source.isPlaying()) return;
  source.resume();  // a paused loop goes on where it stopped
  // Still silent means there was no paused loop to continue, so the clip starts from the
  // beginning.
  if (source.isPlaying()) return;
  source.loop = true;
  source.Play();
}

void playercontroller::applyCapsule() {
  const float height = crouching ? crouchHeight : normalHeight;
  if (CharacterController* cc = controller.get()) {
    // The centre sits at half the height, which keeps the capsule's bottom at the object's origin:
    // height 2 has its centre at 1, height 1 at 0.5. Changing one without the other would lift the
    // feet or sink them.
    cc->center = Vec3(0, height / 2, 0);
    cc->height = height;
  }
  cameranextposition = crouching ? cameralowposition : camerahighposition;
  // Crouching rules out running and climbing. All three flags are rewritten on every grounded
  // walking step.
  canrun = canrun2 = canclimb = !crouching;
}

void playercontroller::footsteps() {
  AudioSource* steps = myAudioSource.get();
  if (!steps) return;
  // Measured against the current speed: walking at 4, the steps sound from 0.4 units per second,
  // running at 8 from 0.8.
  if (glm::length(localvelocity) / speed >= 0.1f) {
    std::string clip = steps->clip;
    // Exact comparison of floats works because onStep assigns speed straight from these fields.
    if (speed == runspeed) {
      if (clip == walkloop || clip == crouchloop) clip = runloop;
    } else if (speed == crouchspeed) {
      if (clip == walkloop || clip == runloop) clip = crouchloop;
    } else {
      clip = walkloop;
    }
    keepLooping(*steps, clip);
  } else {
    // Paused, not stopped, so that keepLooping can pick the loop up where it left off.
    steps->Pause();
  }
}

void playercontroller::climb(float v) {
  const float dt = rt().time().gameDelta;
  if (weaponselector* inv = inventory.get()) inv->hideweapons = true;
  crouching = false;
  // Time on the ladder is no fall; letting go starts the count from zero.
  airTime = 0;

  if (AudioSource* steps = myAudioSource.get()) {
    if (glm::length(localvelocity) / speed >= 0.1f)
      keepLooping(*steps, climbloop);
    else
      steps->Stop();
  }

  const Vec3 d = ladderposition - transform().position();
  // Within 0.05 units of the line the pull is dropped, which avoids trembling about it and
  // normalising a vector of almost no length. Farther out the pull has length 1 whatever the
  // distance.
  addVector = glm::length(d) > 0.05f ? glm::normalize(d) : Vec3(0);
  // Replaces all three components: no gravity acts on the ladder.
  targetDirection = normalizedOrZero(v * climbdirection) + addVector;
  // With no stick input and the line out of reach, the hunter drifts to it at climbspeed. With
  // full input and a pull at right angles to it, the speed is about 1.41 times climbspeed.
  moveDirection = targetDirection * climbspeed;

  Transform& t = transform();
  // Turns a part of the way each step, about 0.13 at 60 frames a second, so he swings round to
  // face the ladder instead of snapping.
  t.setRotation(nlerp(t.rotation(), lookRotation(ladderforward, Vec3(0, 1, 0)), clamp01(8.0f * dt)));
}

void playercontroller::walk(float h, float v, bool grounded, double now) {
  const float dt = rt().time().gameDelta;
  const Controls* controls = rt().system<Controls>();
  if (weaponselector* inv = inventory.get()) inv->hideweapons = false;

  // The stick's direction counts, not how far it is pushed.
  targetDirection = normalizedOrZero(h * right + v * forward);
  targetVelocity = targetDirection;

  if (grounded) {
    airTime = 0;
    // Checked before applyCapsule, so a change of stance reaches the capsule in the same step.
    if (controls && controls->buttonDown("Crouch")) crouchcheck();
    applyCapsule();
    // A held button jumps again as soon as the interval has passed.
    if (controls && controls->button("Jump") && now > nextjump) {
      moveDirection.y = jumpHeight;
      nextjump = static_cast<float>(now) + jumpinterval;
      if (AudioSource* steps = myAudioSource.get()) steps->playOnce(jumpclip);
      setBoolOnBoth(weaponanimator, headanimator, "jump", true);
      // The capsule has already been set for this step, so it grows at the next grounded one.
      if (crouching) crouchcheck();  // a jump stands the hunter up when there is room
    } else {
      setBoolOnBoth(weaponanimator, headanimator, "jump", false);
    }
    // Otherwise moveDirection.y keeps its last value, which holds the capsule to the ground.
    footsteps();
  } else {
    airTime += dt;
    // Upward speed 2 under gravity 20 is used up after 0.1 s; from there the value turns negative
    // and the fall speeds up.
    moveDirection.y -= gravity * dt;
    // Pushed forward on every airborne step, so the wait between jumps counts from about the
    // landing, not from the take-off.
    nextjump = static_cast<float>(now) + jumpinterval;
    if (AudioSource* steps = myAudioSource.get()) steps->Pause();
  }

  // Only x and z are taken over, since y belongs to the jump and gravity; copying the whole vector
  // would cancel both.
  targetVelocity *= speed;
  moveDirection.x = targetVelocity.x;
  moveDirection.z = targetVelocity.z;
}

void playercontroller::onStep() {
  const double now = rt().time().gameTime;
  const float dt = rt().time().gameDelta;

  bindDisplay();

  // Walking axes from the camera's yaw only: looking up or down never slows the walk.
  const Transform& cam = mycamera ? mycamera->transform() : transform();
  if (SceneObject* ref = reference.get()) {
    ref->transform().setRotation(quatFromEuler(Vec3(0, cam.eulerAngles().y, 0)));
    forward = ref->transform().forward();
  }
  // Forward turned a quarter about the vertical: (0, 0, 1) gives (1, 0, 0). Both axes stay level
  // because forward comes from a pure yaw.
  right = Vec3(forward.z, 0, -forward.x);

  const Controls* controls = rt().system<Controls>();
  const float h = controls ? controls->axisRaw("Horizontal") : 0.0f;
  const float v = controls ? controls->axisRaw("Vertical") : 0.0f;

  // Only pushing right or forward past 0.9 runs; left and back never do.
  if ((h > 0.9f || v > 0.9f) && canrun && canrun2) {
    running = true;
    speed = runspeed;
  } else {
    running = false;
    speed = crouching ? crouchspeed : normalspeed;
  }

  CharacterController* cc = controller.get();
  // The contact left by the previous step's move. Without a controller the hunter counts as
  // airborne.
  const bool grounded = cc && cc->onGround();
  localvelocity = transform().inverseTransformDirection(cc ? cc->velocity() : Vec3(0));

  // Inside a ladder's volume the hunter still walks while his feet touch the ground; climbing
  // begins once he is off it and not crouched.
  if (climbladder && !grounded && canclimb)
    climb(v);
  else
    walk(h, v, grounded, now);

  // Taken before a death brings the fallen body's own camera into the scene.
  Transform* camera = mainCameraTransform();
  if (hitpoints <= 0) {
    // The object goes at the end of the frame; the rest of the step still runs, so the
    // display shows the fatal hit.
    const Transform& t = transform();
    if (Deadplayer) rt().spawn(Deadplayer, t.position(), t.rotation());
    rt().destroy(&object());
  }

  if (camera) {
    const Vec3 p = camera->localPosition();
    // Covers a share of the remaining distance each step: from 1.75 toward 0.9 with a 0.05 s frame
    // the share is 0.2, giving 1.58. The approach slows as it nears the target.
    cameranewpositionY = p.y + (cameranextposition - p.y) * clamp01(4.0f * dt);
    camera->setLocalPosition(Vec3(p.x, cameranewpositionY, p.z));
  }

  // The animators ease their "speed" by a fixed 0.1 s a frame, whatever the frame time.
  setBoolOnBoth(weaponanimator, headanimator, "grounded", grounded);
  const float moving = glm::length(localvelocity);
  if (Animator* a = weaponanimator.get()) a->setFloat("speed", moving, dampTime, 0.1f);
  if (Animator* a = headanimator.get()) a->setFloat("speed", moving, dampTime, 0.1f);

  // Move takes a displacement, hence the velocity times the frame time.
  if (cc) cc->Move(moveDirection * dt);
  // True means on the ground after this step's move, whereas `grounded` above is the contact
  // before it.
  const bool landedOrFlying = cc && cc->onGround();

  if (prevGrounded && !landedOrFlying) {
    // Taking off, by a jump or off an edge.
    if (AudioSource* voice = myAudioSource2.get()) voice->playOnce(jumpclip);
  } else if (!prevGrounded && landedOrFlying) {
    // airTime still holds the whole fall here, because walk clears it only on the next grounded
    // step. A fall of 3 s with a falldamage of 10 costs 60; one of exactly falltreshold costs
    // nothing.
    if (airTime > falltreshold) Damage(airTime * falldamage * 2);
    const AudioSource* steps = myAudioSource.get();
    if (!(steps && steps->isPlaying()) && now > nextcheck)
      if (AudioSource* voice = myAudioSource2.get()) voice->playOnce(landclip);
    // Set on every landing, even a silent one, so a string of small hops within 0.8 s of each
    // other makes no landing sound.
    nextcheck = static_cast<float>(now) + 0.8f;
  }
  // Must come after the comparison above, which needs the contact from the end of the previous
  // step.
  prevGrounded = landedOrFlying;

  // May overshoot the ceiling by one frame's worth.
  if (maxhitpoints > hitpoints) hitpoints += regen * dt;

  if (hudMenuController) {
    if (ui::Text* label = healthtext.get()) {
      // Tenths of hit points, rounded to the nearest whole number with halves to even.
      const long long shown = static_cast<long long>(std::nearbyint(hitpoints / 10.0f));
      // 1000 hit points read as 100, and 45 as 4, since 4.5 goes to the even number. A hunter with
      // 4 left reads 0 while still alive.
      label->text = std::to_string(shown);
    }
    // The flash grows as health falls: 750 hit points give an alpha of 0.25, approached over half
    // a second. The scale is a fixed 1000, so a different maxhitpoints does not move it.
    if (ui::Image* flash = painflashtexture.get()) flash->fadeAlpha(1.0f - hitpoints / 1000.0f, 0.5f, false);
  }
}

// The initialiser runs at program start and registers the type as a side effect. The ops let other
// components hurt the player by message, without knowing this class, just as Damage reaches the
// camera with its flinch.
static const bool registered = registerComponent<playercontroller>("playercontroller", [](auto& t) {
  t.field("mycamera", &playercontroller::mycamera)
      .field("reference", &playercontroller::reference)
      .field("jumpHeight", &playercontroller::jumpHeight)
      .field("jumpinterval", &playercontroller::jumpinterval)
      .field("nextjump", &playercontroller::nextjump)
      .field("maxhitpoints", &playercontroller::maxhitpoints)
      .field("hitpoints", &playercontroller::hitpoints)
      .field("regen", &playercontroller::regen)
      .field("healthtext", &playercontroller::healthtext)
      .field("hurtsounds", &playercontroller::hurtsounds)
      .field("painflashtexture", &playercontroller::painflashtexture)
      .field("recoilCamera", &playercontroller::recoilCamera)
      .field("gravity", &playercontroller::gravity)
      .field("speed", &playercontroller::speed)
      .field("normalspeed", &playercontroller::normalspeed)
      .field("runspeed", &playercontroller::runspeed)
      .field("crouchspeed", &playercontroller::crouchspeed)
      .field("crouchHeight", &playercontroller::crouchHeight)
      .field("crouching", &playercontroller::crouching)
      .field("normalHeight", &playercontroller::normalHeight)
      .field("camerahighposition", &playercontroller::camerahighposition)
      .field("cameralowposition", &playercontroller::cameralowposition)
      .field("cameranewpositionY", &playercontroller::cameranewpositionY)
      .field("cameranextposition", &playercontroller::cameranextposition)
      .field("dampTime", &playercontroller::dampTime)
      .field("forward", &playercontroller::forward)
      .field("right", &playercontroller::right)
      .field("moveDirection", &playercontroller::moveDirection)
      .field("localvelocity", &playercontroller::localvelocity)
      .field("climbladder", &playercontroller::climbladder)
      .field("ladderposition", &playercontroller::ladderposition)
      .field("ladderforward", &playercontroller::ladderforward)
      .field("climbdirection", &playercontroller::climbdirection)
      .field("climbspeed", &playercontroller::climbspeed)
      .field("canclimb", &playercontroller::canclimb)
      .field("addVector", &playercontroller::addVector)
      .field("running", &playercontroller::running)
      .field("canrun", &playercontroller::canrun)
      .field("canrun2", &playercontroller::canrun2)
      .field("myAudioSource", &playercontroller::myAudioSource)
      .field("myAudioSource2", &playercontroller::myAudioSource2)
      .field("walkloop", &playercontroller::walkloop)
      .field("runloop", &playercontroller::runloop)
      .field("crouchloop", &playercontroller::crouchloop)
      .field("climbloop", &playercontroller::climbloop)
      .field("jumpclip", &playercontroller::jumpclip)
      .field("landclip", &playercontroller::landclip)
      .field("targetDirection", &playercontroller::targetDirection)
      .field("targetVelocity", &playercontroller::targetVelocity)
      .field("falldamage", &playercontroller::falldamage)
      .field("airTime", &playercontroller::airTime)
      .field("falltreshold", &playercontroller::falltreshold)
      .field("prevGrounded", &playercontroller::prevGrounded)
      .field("Deadplayer", &playercontroller::Deadplayer)
      .field("weaponroot", &playercontroller::weaponroot)
      .field("weaponanimator", &playercontroller::weaponanimator)
      .field("head", &playercontroller::head)
      .field("headanimator", &playercontroller::headanimator)
      .field("mask", &playercontroller::mask)
      .field("controller", &playercontroller::controller)
      .field("rotatescript", &playercontroller::rotatescript)
      .field("inventory", &playercontroller::inventory)
      .field("nextcheck", &playercontroller::nextcheck)
      .field("hudMenuController", &playercontroller::hudMenuController)
      .field("hurtFrom", &playercontroller::hurtFrom)
      .field("hurtTime", &playercontroller::hurtTime)
      .op(msg::Damage, &playercontroller::Damage)
      .op(msg::hurtfrom, &playercontroller::HurtFrom)
      .op("crouchcheck", &playercontroller::crouchcheck);
});

}  // namespace sky
