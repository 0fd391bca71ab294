#include "platform/animation/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/device/Log.h"

namespace sky {

namespace {
// A once clip counts as ended this close to its end, so float steps never add a frame.
constexpr double kEndSlack = 1e-5;
}  // namespace

void ClipPlayer::onShow() {
  if (playAutomatically && !clip.empty()) play(clip);
}

// A hidden player holds still; when shown again it starts afresh.
void ClipPlayer::onHide() { stop(); }

int ClipPlayer::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

int ClipPlayer::find(std::string_view name) const {
  const int i = indexOf(name);
  if (i < 0 && warned_.insert(std::string(name)).second)
    Log::warning("ClipPlayer on '" + this->name() + "': no clip named '" + std::string(name) + "'");
  return i;
}

ClipPlayer::Layer* ClipPlayer::layerOf(int c) {
  for (Layer& l : layers_)
    if (l.clip == c) return &l;
  return nullptr;
}

const ClipPlayer::Layer* ClipPlayer::layerOf(int c) const {
  for (const Layer& l : layers_)
    if (l.clip == c) return &l;
  return nullptr;
}

bool ClipPlayer::hasClip(std::string_view name) const { return indexOf(name) >= 0; }

bool ClipPlayer::play() { return play(clip); }

bool ClipPlayer::play(std::string_view name) {
  const int c = find(name);
  if (c < 0) return false;
  Layer kept{c};
  // A clip played backwards starts from its end.
  kept.time = clips[static_cast<std::size_t>(c)].speed < 0 ? clips[static_cast<std::size_t>(c)].length : 0.0;
  if (const Layer* l = layerOf(c)) kept = *l;
  kept.weight = kept.targetWeight = 1;
  kept.fadeRate = 0;
  layers_.assign(1, kept);
  return true;
}

bool ClipPlayer::crossFade(std::string_view name, float seconds) {
  if (!(seconds > 0)) return play(name);
  const int c = find(name);
  if (c < 0) return false;
  if (!layerOf(c)) {
    Layer l{c};
    l.time = clips[static_cast<std::size_t>(c)].speed < 0 ? clips[static_cast<std::size_t>(c)].length : 0.0;
    l.weight = 0;
    layers_.push_back(l);
  }
  // The fade time is that of a full change of weight, so asking again each frame (as walking
  // and flying quarry do) neither restarts nor slows a fade under way.
  for (Layer& l : layers_) {
    l.targetWeight = l.clip == c ? 1.0f : 0.0f;
    l.fadeRate = 1.0f / seconds;
  }
  // Clips that were already silent stop at once.
  std::erase_if(layers_, [c](const Layer& l) { return l.clip != c && l.weight <= 0; });
  return true;
}

void ClipPlayer::stop() { layers_.clear(); }

void ClipPlayer::stop(std::string_view name) {
  const int c = indexOf(name);
  std::erase_if(layers_, [c](const Layer& l) { return l.clip == c; });
}

bool ClipPlayer::isPlaying(std::string_view name) const {
  const int c = indexOf(name);
  return c >= 0 && layerOf(c) != nullptr;
}

bool ClipPlayer::isPlaying() const { return !layers_.empty(); }

float ClipPlayer::clipLength(std::string_view name) const {
  const int c = find(name);
  return c < 0 ? 0.0f : clips[static_cast<std::size_t>(c)].length;
}

float ClipPlayer::speed(std::string_view name) const {
  const int c = find(name);
  return c < 0 ? 0.0f : clips[static_cast<std::size_t>(c)].speed;
}

void ClipPlayer::setSpeed(std::string_view name, float s) {
  const int c = find(name);
  if (c >= 0) clips[static_cast<std::size_t>(c)].speed = s;
}

float ClipPlayer::weight(std::string_view name) const {
  const int c = indexOf(name);
  const Layer* l = c < 0 ? nullptr : layerOf(c);
  return l ? l->weight : 0.0f;
}

float ClipPlayer::time(std::string_view name) const {
  const int c = indexOf(name);
  const Layer* l = c < 0 ? nullptr : layerOf(c);
  return l ? static_cast<float>(l->time) : 0.0f;
}

void ClipPlayer::advance(float seconds) {
  if (layers_.empty()) return;
  const float dt = std::max(seconds, 0.0f);

  AnimPose blend;
  float total = 0;
  for (Layer& l : layers_) {
    if (l.weight < l.targetWeight)
      l.weight = std::min(l.targetWeight, l.weight + l.fadeRate * dt);
    else if (l.weight > l.targetWeight)
      l.weight = std::max(l.targetWeight, l.weight - l.fadeRate * dt);
    // Float steps must not leave a fade a hair short of its end.
    if (std::abs(l.weight - l.targetWeight) < 1e-4f) l.weight = l.targetWeight;
    const AnimClip& c = clips[static_cast<std::size_t>(l.clip)];
    const double before = l.time;
    l.time += static_cast<double>(dt) * c.speed;
    bool wrapped = false;
    if (c.loop) {
      wrapped = c.speed > 0 && l.time >= c.length;
      l.time = std::fmod(l.time, static_cast<double>(c.length));
      if (l.time < 0) l.time += c.length;
    }
    if (!c.events.empty() && c.speed > 0 && l.targetWeight > 0) collectEvents(l, before, l.time, wrapped);
    l.fresh = false;
    blend = blend + c.sample(static_cast<float>(l.time)) * l.weight;
    total += l.weight;
  }
  // Weight the clips do not claim stays with the pose the object was left in.
  if (total > 1.0f)
    blend = blend * (1.0f / total);
  else
    blend = blend + held_ * (1.0f - total);
  if (total >= 0.999f) held_ = blend;
  applyPose(blend);

  std::erase_if(layers_, [this](const Layer& l) {
    const AnimClip& c = clips[static_cast<std::size_t>(l.clip)];
    if (l.targetWeight <= 0 && l.weight <= 0) return true;  // faded out
    if (c.loop) return false;
    return c.speed >= 0 ? l.time + kEndSlack >= c.length : l.time <= kEndSlack;
  });

  // Called last: a handler may play other clips or destroy the object.
  if (due_.empty()) return;
  std::vector<std::string> calls;
  calls.swap(due_);
  ObjectRef self = &object();
  for (const std::string& op : calls)
    if (SceneObject* o = self.get()) o->send(op, {}, Receiver::Required);
}

void ClipPlayer::collectEvents(const Layer& l, double from, double to, bool wrapped) {
  const AnimClip& c = clips[static_cast<std::size_t>(l.clip)];
  // The moments passed since the last frame: (from, to], or (from, end] and [0, to] after a
  // wrap; a clip's very first frame also takes the moment at its start.
  for (const AnimEvent& e : c.events) {
    const double t = e.time;
    const bool afterFrom = t > from || (l.fresh && t >= from);
    const bool hit = wrapped ? (afterFrom || t <= to) : (afterFrom && t <= to + kEndSlack);
    if (hit) due_.push_back(e.call);
  }
}

bool ClipPlayer::addEvent(std::string_view name, const AnimEvent& event) {
  const int c = indexOf(name);
  if (c < 0) return false;
  auto& events = clips[static_cast<std::size_t>(c)].events;
  events.push_back(event);
  std::stable_sort(events.begin(), events.end(),
                   [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
  return true;
}

void ClipPlayer::applyPose(const AnimPose& pose) {
  if (pose == applied_) return;
  SceneObject* o = target ? target.get() : &object();
  if (!o) return;
  Transform& t = o->transform();
  // Only the change since the last frame: whatever else moved the object keeps its effect.
  t.setLocalPosition(t.localPosition() + (pose.position - applied_.position));
  if (pose.rotation != applied_.rotation)
    t.setLocalRotation(t.localRotation() * glm::inverse(quatFromEuler(applied_.rotation)) *
                       quatFromEuler(pose.rotation));
  applied_ = pose;
}

static const bool registered = registerComponent<ClipPlayer>("ClipPlayer", [](auto& t) {
  t.field("clips", &ClipPlayer::clips)
      .field("clip", &ClipPlayer::clip)
      .field("playAutomatically", &ClipPlayer::playAutomatically)
      .field("target", &ClipPlayer::target)
      .field("unscaledTime", &ClipPlayer::unscaledTime)
      .op("Play", &ClipPlayer::Play)
      .op("CrossFade", &ClipPlayer::CrossFade)
      .op("Stop", &ClipPlayer::Stop);
});

}  // namespace sky
