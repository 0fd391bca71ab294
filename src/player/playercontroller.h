#pragma once
// The hunter's body: walking, running, crouching, jumping, gravity, ladders and fall damage
// through the character controller; health with regeneration, hurt cries, the footstep loops,
// the camera height for crouching, and the health read-out and pain flash of the display.
// `Damage` is how everything hurts the player.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Registry.h"
#include "platform/physics/Physics.h"

namespace sky {

namespace ui {
class Text;
class Image;
}  // namespace ui
class Animator;
class AudioSource;
class CharacterController;
class HUDMenuController;
class playerrotate;
class weaponselector;

class playercontroller : public Component {
 public:
  // Camera whose yaw is "forward" for walking.
  ObjectRef mycamera;
  // An empty object of our own whose yaw copies the camera's each frame.
  ObjectRef reference;
  // Upward speed of a jump, the seconds between jumps, and the time before which none starts.
  float jumpHeight = 2;
  float jumpinterval = 1.5f;
  float nextjump = 1.2f;
  // Health, its regeneration ceiling and its regain per second.
  float maxhitpoints = 1000;
  float hitpoints = 1000;
  float regen = 100;
  Ref<ui::Text> healthtext;
  // Hurt cries; at least two so the same one never sounds twice in a row.
  std::vector<std::string> hurtsounds;
  Ref<ui::Image> painflashtexture;
  // Carries the camerarotate that takes the kick of a hit.
  ObjectRef recoilCamera;
  float gravity = 20;
  // Ground speed now, upright, running and crouched.
  float speed = 4;
  float normalspeed = 4;
  float runspeed = 8;
  float crouchspeed = 1;
  // Capsule height crouched, the crouch state, and the capsule height upright.
  float crouchHeight = 1;
  bool crouching = false;
  float normalHeight = 2;
  // Camera local height upright and crouched, this frame's, and the one it heads for.
  float camerahighposition = 1.75f;
  float cameralowposition = 0.9f;
  float cameranewpositionY = 0;
  float cameranextposition = 1.75f;
  // Damping time of the animators' "speed".
  float dampTime = 2;
  // Horizontal walking axes of this frame.
  Vec3 forward{0, 0, 1};
  Vec3 right{1, 0, 0};
  // Velocity handed to the character controller (units per second).
  Vec3 moveDirection{0};
  // Controller velocity in the player's own axes.
  Vec3 localvelocity{0};
  // Ladder state, fed by the Ladder volume the player is in.
  bool climbladder = false;
  Vec3 ladderposition{0};
  Vec3 ladderforward{0, 0, 1};
  Vec3 climbdirection{0, 1, 0};
  float climbspeed = 2;
  // False while crouched (and while a gun reloads).
  bool canclimb = true;
  // Pull toward the ladder line.
  Vec3 addVector{0};
  // True while running; the guns lower and hold fire.
  bool running = false;
  bool canrun = true;
  bool canrun2 = true;
  // Footstep and climb loops, jump sound; and hurt, landing and take-off sounds.
  Ref<AudioSource> myAudioSource;
  Ref<AudioSource> myAudioSource2;
  std::string walkloop, runloop, crouchloop, climbloop, jumpclip, landclip;
  Vec3 targetDirection{0};
  Vec3 targetVelocity{0};
  // Fall damage factor, seconds in the air this fall, and the seconds a fall must exceed to hurt.
  float falldamage = 0;
  float airTime = 0;
  float falltreshold = 2;
  bool prevGrounded = false;
  // Left in the player's place at death.
  TemplateRef Deadplayer;
  // Holder of the guns and its animator, and the head and its animator; both animators take
  // "jump", "grounded" and "speed".
  ObjectRef weaponroot;
  Ref<Animator> weaponanimator;
  ObjectRef head;
  Ref<Animator> headanimator;
  // Layers that stop the player from crouching or standing up.
  LayerSet mask;
  Ref<CharacterController> controller;
  Ref<playerrotate> rotatescript;
  Ref<weaponselector> inventory;
  // Game time before which no landing sound plays.
  float nextcheck = 0;
  Ref<HUDMenuController> hudMenuController;
  // Where the last harm with a known source came from (a beast's bite), and the game time it
  // came (below 0: none yet); the display marks its direction.
  Vec3 hurtFrom{0};
  float hurtTime = -1;

  // Hurts the player: jolts the view, cries out (unless the footsteps are sounding), loses health.
  void Damage(float amount);
  // Notes where the harm that follows comes from.
  void HurtFrom(Vec3 where);
  // Crouches or stands up, but only with 2.2 units of room above.
  void crouchcheck();

  void onCreate() override;
  void onFirstFrame() override;
  void onStep() override;

 private:
  void bindDisplay();
  // Puts a loop clip on a source (a different clip stops the old one first) and keeps it going.
  static void keepLooping(AudioSource& source, const std::string& clip);
  void climb(float v);
  void walk(float h, float v, bool grounded, double now);
  void applyCapsule();
  void footsteps();
  Transform* mainCameraTransform() const;
};

}  // namespace sky
