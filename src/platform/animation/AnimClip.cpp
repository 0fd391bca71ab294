/*
 * Turns clip descriptions from JSON into AnimClip values and works out the pose offset a clip
 * gives at a moment. The readers reject unknown keys and check times, names and list order, and
 * sampling relies on those checks, above all on keyframes being in time order. Sampling then takes
 * one of two paths: a named motion computed from the fraction of the clip played, or a blend of
 * the two keyframes around the time.
 */
#include "platform/animation/AnimClip.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sky {
namespace {

// A full circle in radians, so a fraction of 1 brings the sine motions back to their start.
constexpr float kTurn = 6.28318530718f;

// Smoothstep: 0 gives 0, 0.5 gives 0.5 and 1 gives 1, with zero slope at both ends, so joined
// pieces meet without a jerk. Input outside 0 to 1 is clamped.
float ease(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

AnimPose pose(const Vec3& position, const Vec3& rotation, float k) { return {position * k, rotation * k}; }

// Expects u as the played fraction, 0 to 1. Recoil, dip, bob, nod and sway end at a zero offset;
// raise starts displaced and ends at zero, and lower does the reverse.
AnimPose motionPose(AnimMotion motion, float u) {
  switch (motion) {
    case AnimMotion::Recoil: {
      // Most of the kick in the first sixth, then a slower settle.
      const float k = u < 0.15f ? ease(u / 0.15f) : 1.0f - ease((u - 0.15f) / 0.85f);
      return pose({0, 0.01f, -0.06f}, {-6, 0, 0}, k);
    }
    case AnimMotion::Dip: {
      // Eases in over the first quarter, holds, and eases out over the last: u = 0.125 gives 0.5,
      // u = 0.5 gives 1, and u = 0.875 gives 0.5 again.
      const float k = u < 0.25f ? ease(u / 0.25f) : (u > 0.75f ? ease((1.0f - u) / 0.25f) : 1.0f);
      return pose({0, -0.12f, 0}, {20, 0, 12}, k);
    }
    case AnimMotion::Raise:
      return pose({0, -0.25f, 0}, {30, 0, 0}, 1.0f - ease(u));
    case AnimMotion::Lower:
      return pose({0, -0.25f, 0}, {30, 0, 0}, ease(u));
    case AnimMotion::Bob: {
      // One stride each way per clip: sideways once, down twice (once per footfall).
      const float a = kTurn * u;
      // At u = 0.25 the offset is 0.012 sideways and 0.01 down; at 0.5 both are 0; at 0.75 it is
      // 0.012 to the other side and 0.01 down again.
      return {{0.012f * std::sin(a), -0.01f * 0.5f * (1.0f - std::cos(2.0f * a)), 0}, {0, 0, 1.0f * std::sin(a)}};
    }
    case AnimMotion::Nod: {
      const float a = kTurn * u;
      return {{0, -0.025f * 0.5f * (1.0f - std::cos(2.0f * a)), 0}, {0, 0, 0}};
    }
    case AnimMotion::Sway: {
      const float a = kTurn * u;
      return {{0, 0.004f * std::sin(a), 0}, {0.6f * std::sin(a), 0, 0}};
    }
    case AnimMotion::None:
      break;
  }
  return {};
}

AnimMotion motionNamed(const std::string& s, FieldContext& ctx) {
  if (s.empty() || s == "none") return AnimMotion::None;
  if (s == "recoil") return AnimMotion::Recoil;
  if (s == "dip") return AnimMotion::Dip;
  if (s == "raise") return AnimMotion::Raise;
  if (s == "lower") return AnimMotion::Lower;
  if (s == "bob") return AnimMotion::Bob;
  if (s == "nod") return AnimMotion::Nod;
  if (s == "sway") return AnimMotion::Sway;
  ctx.fail("unknown motion '" + s + "' (expected none, recoil, dip, raise, lower, bob, nod or sway)");
  return AnimMotion::None;
}

void readKey(const Json& j, AnimKey& out, FieldContext& ctx) {
  if (!j.is_object()) ctx.fail("a key must be {\"time\": s, \"position\": [x, y, z], \"rotation\": [x, y, z]}");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "time" && it.key() != "position" && it.key() != "rotation")
      ctx.fail("unknown key '" + it.key() + "' in a clip key");
  if (!j.contains("time")) ctx.fail("a clip key needs a 'time'");
  FieldCodec<float>::read(j["time"], out.time, ctx);
  if (j.contains("position")) FieldCodec<Vec3>::read(j["position"], out.pose.position, ctx);
  if (j.contains("rotation")) FieldCodec<Vec3>::read(j["rotation"], out.pose.rotation, ctx);
}

}  // namespace

// A named motion takes precedence over keyframes, and only it is scaled by amount. A clip without
// either gives a zero offset.
AnimPose AnimClip::sample(float seconds) const {
  if (motion != AnimMotion::None) {
    // A length of 0 or less counts as already finished, which avoids dividing by it.
    const float u = length > 0 ? std::clamp(seconds / length, 0.0f, 1.0f) : 1.0f;
    return motionPose(motion, u) * amount;
  }
  if (keys.empty()) return {};
  if (seconds <= keys.front().time) return keys.front().pose;
  if (seconds >= keys.back().time) return keys.back().pose;
  // Finds the first key later than the time. The two early returns above ensure there is a key on
  // each side, so stepping back one is valid. When keys share a time, the last of them is the one
  // blended from.
  auto next = std::upper_bound(keys.begin(), keys.end(), seconds, [](float t, const AnimKey& k) { return t < k.time; });
  auto prev = next - 1;
  const float span = next->time - prev->time;
  // With keys at 0 and 0.4 seconds, a time of 0.1 gives w = 0.25: three quarters of the earlier
  // pose and one quarter of the later.
  const float w = span > 0 ? (seconds - prev->time) / span : 1.0f;
  return prev->pose * (1.0f - w) + next->pose * w;
}

void FieldCodec<AnimClip>::read(const Json& j, AnimClip& out, FieldContext& ctx) {
  if (!j.is_object()) ctx.fail("a clip must be {\"name\": ..., \"length\": seconds, ...}");
  static const std::set<std::string> known = {"name",   "length", "loop",   "speed",  "motion",
                                              "amount", "keys",   "events", "comment"};
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!known.count(it.key())) ctx.fail("unknown key '" + it.key() + "' in a clip");
  // Starts from defaults, so fields absent from the JSON don't keep values from an earlier read.
  out = AnimClip{};
  if (!j.contains("name")) ctx.fail("a clip needs a 'name'");
  FieldCodec<std::string>::read(j["name"], out.name, ctx);
  if (out.name.empty()) ctx.fail("a clip needs a non-empty 'name'");
  const std::string who = "clip '" + out.name + "': ";
  if (j.contains("length")) FieldCodec<float>::read(j["length"], out.length, ctx);
  // Written as a negated test so that NaN is refused along with zero and negative lengths.
  if (!(out.length > 0)) ctx.fail(who + "'length' must be more than 0 seconds");
  if (j.contains("loop")) FieldCodec<bool>::read(j["loop"], out.loop, ctx);
  if (j.contains("speed")) FieldCodec<float>::read(j["speed"], out.speed, ctx);
  if (j.contains("amount")) FieldCodec<float>::read(j["amount"], out.amount, ctx);
  if (j.contains("motion")) {
    std::string m;
    FieldCodec<std::string>::read(j["motion"], m, ctx);
    out.motion = motionNamed(m, ctx);
  }
  if (j.contains("keys")) {
    if (!j["keys"].is_array()) ctx.fail(who + "'keys' must be a list");
    for (const Json& k : j["keys"]) {
      AnimKey key;
      readKey(k, key, ctx);
      // Equal times are allowed and make the pose jump at that moment.
      if (!out.keys.empty() && key.time < out.keys.back().time) ctx.fail(who + "keys must be in time order");
      out.keys.push_back(key);
    }
    if (out.motion != AnimMotion::None && !out.keys.empty()) ctx.fail(who + "give either 'motion' or 'keys', not both");
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) ctx.fail(who + "'events' must be a list");
    for (const Json& e : j["events"]) {
      AnimEvent ev;
      FieldCodec<AnimEvent>::read(e, ev, ctx);
      // Compared with the length read earlier, or its default of 1 second. An event exactly at the
      // end is accepted.
      if (ev.time > out.length) ctx.fail(who + "event '" + ev.call + "' comes after the clip's end");
      out.events.push_back(std::move(ev));
    }
    // Unlike keys, events may be listed in any order. The stable sort keeps those with equal times
    // in the order written.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
  }
}

void FieldCodec<AnimEvent>::read(const Json& j, AnimEvent& out, FieldContext& ctx) {
  if (!j.is_object() || !j.contains("time") || !j.contains("call"))
    ctx.fail("an event must be {\"time\": seconds, \"call\": operation}");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "time" && it.key() != "call") ctx.fail("unknown key '" + it.key() + "' in a clip event");
  FieldCodec<float>::read(j["time"], out.time, ctx);
  // Read before the time is checked, so that the error message can name the event.
  FieldCodec<std::string>::read(j["call"], out.call, ctx);
  if (!(out.time >= 0)) ctx.fail("event '" + out.call + "': 'time' must be 0 or more");
  if (out.call.empty()) ctx.fail("an event needs the name of the operation it calls");
}

void FieldCodec<std::vector<AnimClip>>::read(const Json& j, std::vector<AnimClip>& out, FieldContext& ctx) {
  if (!j.is_array()) ctx.fail("expected a list of clips");
  out.clear();
  std::set<std::string> names;
  for (const Json& e : j) {
    AnimClip clip;
    FieldCodec<AnimClip>::read(e, clip, ctx);
    // Insertion reports false for a name already in the set, which is how a duplicate is found.
    if (!names.insert(clip.name).second) ctx.fail("two clips named '" + clip.name + "'");
    out.push_back(std::move(clip));
  }
}

}  // namespace sky
