#pragma once
// The base of every behaviour placed on a scene object.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Handle.h"
#include "platform/core/Task.h"
#include "platform/core/Value.h"

namespace sky {

class SceneObject;
class Transform;
class TypeInfo;
class Runtime;
class Collider;

// What a collision-entered hook learns about the contact.
struct Collision {
  ObjectRef other;  // the object hit
  Collider* otherCollider = nullptr;
  Vec3 point{0};
  Vec3 normal{0};
  Vec3 relativeVelocity{0};
};

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // --- hooks (override what the behaviour needs) ---
  // Once, when the object first becomes active in the scene.
  virtual void onCreate() {}
  // Each time the component becomes enabled and active.
  virtual void onShow() {}
  // Once, before the component's first per-frame step.
  virtual void onFirstFrame() {}
  // Every frame while enabled and active. A subclass that declares its own replaces the base's.
  virtual void onStep() {}
  // Every frame, after all per-frame work.
  virtual void onLateStep() {}
  // Every fixed physics step (0.02 s of game time).
  virtual void onFixedStep() {}
  // Each time the component stops being enabled and active.
  virtual void onHide() {}
  // Once, when the component or its object is destroyed.
  virtual void onDestroy() {}
  // A non-trigger collider of this object started touching another.
  virtual void onCollisionEnter(const Collision&) {}
  // Another collider is inside this object's trigger (each physics step).
  virtual void onTriggerStay(Collider&) {}
  // Another collider left this object's trigger.
  virtual void onTriggerExit(Collider&) {}

  // --- identity ---
  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  const TypeInfo& type() const { return *type_; }
  const std::string& name() const;

  // --- state ---
  bool enabled() const { return enabled_; }
  // Switches this component on or off on its own.
  void setEnabled(bool on);
  // Enabled and its object active in the scene (and not being destroyed).
  bool isLive() const;
  bool started() const { return started_; }

  // --- routines and delayed calls ---
  // Starts a routine owned by this component; runs it at once up to its first wait. The id
  // stops it on its own (0 when it already finished).
  RoutineId startRoutine(Task task);
  // Stops one routine of this component.
  void stopRoutine(RoutineId id);
  // Stops every routine of this component.
  void stopRoutines();
  // Calls the operation `op` of this component by name after `seconds` of game time.
  void callLater(std::string_view op, float seconds);
  // Cancels pending delayed calls of this component (all, or those of one name).
  void cancelCalls(std::string_view op = {});
  // Whether a delayed call of that name is pending.
  bool isCallPending(std::string_view op) const;

 private:
  friend class Runtime;
  friend class SceneObject;
  friend detail::SlotId detail::componentSlot(const Component*);
  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  detail::SlotId slot_;
  bool enabled_ = true;
  bool created_ = false;  // onCreate ran
  bool shown_ = false;    // between onShow and onHide
  bool started_ = false;  // onFirstFrame ran
  bool startQueued_ = false;
  bool destroyed_ = false;
  std::uint32_t typeIndexPos_ = 0;
};

}  // namespace sky
