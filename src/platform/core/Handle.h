#pragma once
// Handles to scene objects and components: an index plus a serial number that is never
// reused in the process, so a handle reads as empty once its target is destroyed.
#include <cstdint>
#include <type_traits>

namespace sky {

class SceneObject;
class Component;

namespace detail {
struct SlotId {
  std::uint32_t index = 0;
  std::uint64_t serial = 0;  // 0 = empty
};
SceneObject* resolveObject(SlotId id);
Component* resolveComponent(SlotId id);
SlotId objectSlot(const SceneObject* o);
SlotId componentSlot(const Component* c);
}  // namespace detail

// A scene object that may be gone.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(SceneObject* o) : id_(o ? detail::objectSlot(o) : detail::SlotId{}) {}  // NOLINT

  SceneObject* get() const { return id_.serial ? detail::resolveObject(id_) : nullptr; }
  SceneObject* operator->() const { return get(); }
  SceneObject& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& o) const { return id_.serial == o.id_.serial; }
  void reset() { id_ = {}; }

 private:
  detail::SlotId id_;
};

// A component of type T that may be gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* c) : id_(c ? detail::componentSlot(c) : detail::SlotId{}) {}  // NOLINT
  // From a handle of another component type: empty unless the component is a T.
  template <class U>
  Ref(const Ref<U>& o) : Ref(convert(o.get())) {}  // NOLINT

  T* get() const { return id_.serial ? static_cast<T*>(detail::resolveComponent(id_)) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return id_.serial == o.id_.serial; }
  void reset() { id_ = {}; }

 private:
  template <class U>
  static T* convert(U* c) {
    if constexpr (std::is_base_of_v<T, U>)
      return c;
    else
      return dynamic_cast<T*>(c);
  }
  detail::SlotId id_;
};

}  // namespace sky
