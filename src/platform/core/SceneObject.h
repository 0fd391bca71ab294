#pragma once
// Scene objects: name, tag, layer, active flag, a transform in a parent/child tree, components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Value.h"

namespace sky {

class TypeInfo;

// Position, rotation and scale relative to the parent, plus the tree links.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}

  SceneObject& object() const { return *owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  // Child by object name (direct children only), or null.
  Transform* child(std::string_view name) const;
  // Descendant by slash-separated path of names ("Rig/Camera"), or null.
  Transform* find(std::string_view path) const;
  // Re-parents; keeps the world pose when `keepWorld`.
  void setParent(Transform* parent, bool keepWorld = true);
  // Place among the parent's children (0 first; interfaces draw later siblings on top). A root
  // reads 0 and cannot be moved.
  int siblingIndex() const;
  // Moves this transform to `index` among its siblings (clamped to the first and last place).
  void setSiblingIndex(int index);

  const Vec3& localPosition() const { return localPos_; }
  const Quat& localRotation() const { return localRot_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) { localPos_ = p; }
  void setLocalRotation(const Quat& r) { localRot_ = glm::normalize(r); }
  void setLocalScale(const Vec3& s) { localScale_ = s; }
  Vec3 localEulerAngles() const { return eulerFromQuat(localRot_); }
  void setLocalEulerAngles(const Vec3& e) { localRot_ = quatFromEuler(e); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 worldScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& r);
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const Vec3& e) { setRotation(quatFromEuler(e)); }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  // Local space of this transform to world space, and back.
  Mat4 localToWorld() const;
  Vec3 transformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 inverseTransformPoint(const Vec3& p) const;
  Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  // Turns by Euler degrees about the local axes.
  void rotate(const Vec3& eulerDegrees) { setLocalRotation(localRot_ * quatFromEuler(eulerDegrees)); }
  void translate(const Vec3& worldOffset) { setPosition(position() + worldOffset); }

 private:
  friend class SceneObject;
  friend class Runtime;
  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPos_{0};
  Quat localRot_{1, 0, 0, 0};
  Vec3 localScale_{1};
};

enum class Receiver { Required, NotRequired };

class SceneObject {
 public:
  SceneObject();
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  bool hasTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  // Own flag; the object is active in the scene only if all its parents are too.
  bool ownActive() const { return ownActive_; }
  bool activeInScene() const { return activeInScene_ && !dying_; }
  void setActive(bool active);
  // Marked for destruction (no more hooks; handles read empty).
  bool dying() const { return dying_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  ObjectRef ref() { return ObjectRef(this); }

  // Keeps this object (a root) alive across scene loads.
  void surviveLoads();
  bool survivesLoads() const { return survives_; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // First component that is a T (subtypes included), or null.
  template <class T>
  T* get() const;
  // First component that is a T on this object or its descendants (active ones unless `includeInactive`).
  template <class T>
  T* getInChildren(bool includeInactive = false);
  // First T on this object or its parents.
  template <class T>
  T* getInParent();
  Component* get(const TypeInfo& type) const;
  // Adds a component of a registered type (runs its creation hooks if the object is active).
  Component* add(const TypeInfo& type);
  template <class T>
  T* add();

  // Calls operation `op` on every component of this object that has it.
  bool send(std::string_view op, const Value& arg = {}, Receiver r = Receiver::Required);
  // The same on this object, then on each parent in turn.
  bool sendUpwards(std::string_view op, const Value& arg = {}, Receiver r = Receiver::Required);

 private:
  friend class Runtime;
  friend class Transform;
  friend detail::SlotId detail::objectSlot(const SceneObject*);
  bool deliver(std::string_view op, const Value& arg);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool ownActive_ = true;
  bool activeInScene_ = false;
  bool dying_ = false;
  bool doomed_ = false;  // its destruction hooks ran; freed by the flush under way
  bool survives_ = false;
  bool live_ = false;  // inserted into the runtime's tree
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  detail::SlotId slot_;
  std::uint32_t tagIndexPos_ = 0;
};

}  // namespace sky

namespace sky {

template <class T>
T* SceneObject::get() const {
  for (const auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
T* SceneObject::getInChildren(bool includeInactive) {
  if (!includeInactive && !activeInScene()) return nullptr;
  if (T* t = get<T>()) return t;
  for (Transform* c : transform_.children())
    if (T* t = c->object().getInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
T* SceneObject::getInParent() {
  for (Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->object().get<T>()) return c;
  return nullptr;
}

}  // namespace sky
