#pragma once
// One animation clip as a scene describes it: a name, a length in seconds, loop or once, a
// playback speed, and the motion it gives its object: an offset from where the object stands,
// either from keyframes or from a named motion ("recoil", "dip", "raise", "lower", "bob", "nod",
// "sway").
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace sky {

// An offset of an object's local pose: position, and rotation as Euler degrees.
struct AnimPose {
  Vec3 position{0};
  Vec3 rotation{0};

  AnimPose operator*(float w) const { return {position * w, rotation * w}; }
  AnimPose operator+(const AnimPose& o) const { return {position + o.position, rotation + o.rotation}; }
  bool operator==(const AnimPose& o) const = default;
};

// One keyframe: the pose offset at `time` seconds into the clip.
struct AnimKey {
  float time = 0;
  AnimPose pose;
};

// The named motions a clip can play without keyframes.
enum class AnimMotion {
  None,    // no motion (or the keyframes)
  Recoil,  // a sharp kick back and up that settles
  Dip,     // lowered and tilted for the middle of the clip (a reload)
  Raise,   // comes up from below into place (a gun being readied)
  Lower,   // goes down out of view and stays (a gun being put away)
  Bob,     // a walking sway, side to side and up and down, once per clip
  Nod,     // a walking bob straight up and down, twice per clip, without turning (a head)
  Sway,    // a slow breathing drift
};

// A moment of a clip that calls an operation of the clip's object by name (a bite that hurts, a
// footfall that sounds): {"time": 0.4, "call": "Attack"}.
struct AnimEvent {
  float time = 0;  // seconds into the clip
  std::string call;
};

struct AnimClip {
  std::string name;
  float length = 1;   // seconds at speed 1
  bool loop = false;  // a loop starts over at its end; a once clip stops there
  float speed = 1;    // playback speed (2 plays in half the time)
  AnimMotion motion = AnimMotion::None;
  float amount = 1;               // scale of the named motion
  std::vector<AnimKey> keys;      // by time; used when no named motion is given
  std::vector<AnimEvent> events;  // by time; each fires once per pass while the clip plays forward

  // The pose offset `seconds` into the clip (clamped to the clip).
  AnimPose sample(float seconds) const;
};

// {"name": "fire", "length": 0.3, "loop": false, "speed": 1, "motion": "recoil", "amount": 1,
//  "keys": [{"time": 0, "position": [x, y, z], "rotation": [x, y, z]}, ...],
//  "events": [{"time": 0.2, "call": "Attack"}]}
template <>
struct FieldCodec<AnimEvent> {
  static void read(const Json& j, AnimEvent& out, FieldContext& ctx);
};
template <>
struct FieldCodec<AnimClip> {
  static void read(const Json& j, AnimClip& out, FieldContext& ctx);
};
// A clip list: clip names must be distinct.
template <>
struct FieldCodec<std::vector<AnimClip>> {
  static void read(const Json& j, std::vector<AnimClip>& out, FieldContext& ctx);
};

}  // namespace sky
