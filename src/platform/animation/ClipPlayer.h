#pragma once
// Plays the named clips of its object, one at a time or two blending through a cross-fade. A
// playing clip advances on game time every frame (it stands still at time scale 0); a once clip
// stops at its end, a loop starts over. The blended motion of the clips moves `target` (by
// default the own object) as an offset on top of what other behaviours do with it; when nothing
// plays, the object keeps the last pose it was given, as a clip's end leaves it.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimClip.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace sky {

class ClipPlayer : public Component {
 public:
  // Cross-fade time of crossFade() when none is given.
  static constexpr float kDefaultFade = 0.3f;

  std::vector<AnimClip> clips;
  std::string clip;  // the default clip, played when shown if playAutomatically
  bool playAutomatically = true;
  ObjectRef target;           // what the motion moves; empty = this object
  bool unscaledTime = false;  // advance on real time (menus that animate while the game stops)

  void onShow() override;
  void onHide() override;

  // Plays the clip at full weight and stops every other; a clip already playing keeps its time.
  // False (and one warning per name) for a clip this player does not have.
  bool play(std::string_view name);
  // Plays the default clip.
  bool play();
  // Fades the clip in to full weight while every other fades out and then stops; `seconds` is the
  // time of a full change of weight (0 to 1). A clip that is not playing starts from its
  // beginning; one already playing keeps its time.
  bool crossFade(std::string_view name, float seconds = kDefaultFade);
  // Stops every clip (the object keeps its pose).
  void stop();
  // Stops one clip.
  void stop(std::string_view name);
  // Whether that clip is playing (also while it fades out).
  bool isPlaying(std::string_view name) const;
  // Whether any clip is playing.
  bool isPlaying() const;
  // The clip's length in seconds at speed 1 (0, with one warning, for an unknown clip).
  float clipLength(std::string_view name) const;
  // Playback speed of the clip; it stays with the clip across plays.
  float speed(std::string_view name) const;
  void setSpeed(std::string_view name, float speed);
  // Blend weight of the clip now, 0..1 (0 when it is not playing).
  float weight(std::string_view name) const;
  // Seconds into the clip now (0 when it is not playing).
  float time(std::string_view name) const;
  // Whether the player has a clip of that name.
  bool hasClip(std::string_view name) const;

  // Advances clips and fades by `seconds`, moves the target and calls the operations of the
  // event moments passed on the way (the animation facility calls it once per frame). Events
  // fire on this player's own object, for clips playing forward that are not fading out.
  void advance(float seconds);
  // Adds an event moment to a clip (the animator's states add theirs this way); false for an
  // unknown clip.
  bool addEvent(std::string_view clip, const AnimEvent& event);

  // Scene operations: play / cross-fade to a clip by name, stop all.
  void Play(std::string name) { play(name); }
  void CrossFade(std::string name) { crossFade(name); }
  void Stop() { stop(); }

 private:
  struct Layer {
    int clip;         // index into clips
    double time = 0;  // seconds into the clip
    float weight = 0;
    float targetWeight = 1;
    float fadeRate = 0;  // weight per second toward targetWeight
    bool fresh = true;   // not advanced yet: events at the very start still fire
  };
  void collectEvents(const Layer& l, double from, double to, bool wrapped);
  std::vector<std::string> due_;  // operations to call once this frame's advance is done
  int indexOf(std::string_view name) const;
  int find(std::string_view name) const;  // warns once for an unknown name
  Layer* layerOf(int clip);
  const Layer* layerOf(int clip) const;
  void applyPose(const AnimPose& pose);

  std::vector<Layer> layers_;
  AnimPose held_;     // the pose the object keeps when no clip is at full weight
  AnimPose applied_;  // the offset given to the target so far
  mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace sky
