#pragma once
// Registration of component types: type name, the fields scene files may set and the
// operations reachable by name. One table serves scene loading, buttons, delayed calls
// and messages.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FieldShow.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Value.h"

namespace sky {

using Json = nlohmann::json;
struct ObjectDesc;
class SceneDoc;

// A template that scripts spawn copies of (a scene file's "templates" entry).
struct TemplateRef {
  std::shared_ptr<const SceneDoc> doc;
  const ObjectDesc* desc = nullptr;
  std::string name;
  explicit operator bool() const { return desc != nullptr; }
};
template <>
struct FieldShow<TemplateRef> {
  static bool write(const TemplateRef& v, std::string& out) {
    if (v)
      fieldshow::quoted(out, v.name);
    else
      out += "null";
    return true;
  }
};

// What field decoding needs from the scene loader.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  // The object a reference names; null while only checking a template.
  virtual SceneObject* resolveObject(const std::string& ref) = 0;
  virtual TemplateRef resolveTemplate(const std::string& name) = 0;
  // True while checking a file at load, before anything is built.
  virtual bool checking() const = 0;
  // While checking: whether the object `ref` names is described with a component of `type`
  // (and, for a handler, one with the operation `call` taking `arg`; `component` may narrow it).
  virtual bool describedWith(const std::string& ref, const TypeInfo& type) { return true; }
  virtual bool describedWithHandler(const std::string& ref, const std::string& component, const std::string& call,
                                    ArgKind arg) {
    return true;
  }
  [[noreturn]] virtual void fail(const std::string& what) = 0;
};

// A handler bound in a scene: the operation `call` on `target`, with an optional argument.
struct Binding {
  ObjectRef target;
  std::string component;  // type name, empty = any component that has the operation
  std::string call;
  Value arg;
  // Runs the handler; false when the target is gone or lacks it.
  bool invoke() const;
};

// Decoding of one field type from scene JSON. Specialise for new field types.
template <class T, class Enable = void>
struct FieldCodec;

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, FieldContext&)> apply;
  std::function<void(const Json&, FieldContext&)> check;
  // The value as a scene file writes it; false when the field's type cannot be shown.
  std::function<bool(const Component&, std::string&)> show;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const Value&)> call;
};

class TypeInfo {
 public:
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // null for abstract bases
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  bool hasStep = false;
  bool hasLateStep = false;
  bool hasFixedStep = false;
  bool registered = false;

  bool isA(const TypeInfo& other) const;
  const FieldInfo* field(std::string_view name) const;
  // Operation by name that accepts `arg` (an operation without a parameter accepts any).
  const OpInfo* op(std::string_view name, ArgKind arg) const;
  const OpInfo* op(std::string_view name) const;
  // Every registered type that is this type or derives from it.
  const std::vector<const TypeInfo*>& family() const;

  template <class T>
  static TypeInfo& of() {
    static TypeInfo info;
    return info;
  }
  static const TypeInfo* find(std::string_view name);
  static const std::vector<const TypeInfo*>& all();
  static void add(TypeInfo& info);

 private:
  mutable std::vector<const TypeInfo*> family_;
  mutable bool familyBuilt_ = false;
};

template <class Arg>
constexpr ArgKind argKindFor() {
  using A = std::decay_t<Arg>;
  if constexpr (std::is_same_v<A, int>)
    return ArgKind::Int;
  else if constexpr (std::is_same_v<A, float>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<A, bool>)
    return ArgKind::Bool;
  else if constexpr (std::is_same_v<A, std::string>)
    return ArgKind::String;
  else if constexpr (std::is_same_v<A, Vec3>)
    return ArgKind::Vector;
  else
    static_assert(sizeof(A) == 0, "operations take no argument or one int, float, bool, string or Vec3");
}

template <class Arg>
std::decay_t<Arg> valueAs(const Value& v) {
  using A = std::decay_t<Arg>;
  if constexpr (std::is_same_v<A, float>) {
    if (const int* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    return std::get<float>(v);
  } else {
    return std::get<A>(v);
  }
}

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // Declares the registered base whose fields and operations this type inherits.
  template <class B>
  TypeBuilder& base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.base = &TypeInfo::of<B>();
    return *this;
  }

  // A field that scene files may set under `name`.
  template <class C, class M>
  TypeBuilder& field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.apply = [member](Component& c, const Json& j, FieldContext& ctx) {
      FieldCodec<M>::read(j, static_cast<T&>(c).*member, ctx);
    };
    f.check = [](const Json& j, FieldContext& ctx) {
      M scratch{};
      FieldCodec<M>::read(j, scratch, ctx);
    };
    f.show = [member](const Component& c, std::string& out) {
      return FieldShow<M>::write(static_cast<const T&>(c).*member, out);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // An operation reachable by name (buttons, delayed calls, messages).
  template <class C, class R>
  TypeBuilder& op(const char* name, R (C::*fn)()) {
    static_assert(std::is_base_of_v<C, T>);
    info_.ops.push_back({name, ArgKind::None, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class C, class R, class A>
  TypeBuilder& op(const char* name, R (C::*fn)(A)) {
    static_assert(std::is_base_of_v<C, T>);
    info_.ops.push_back(
        {name, argKindFor<A>(), [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(valueAs<A>(v)); }});
    return *this;
  }

 private:
  TypeInfo& info_;
};

namespace detail {
template <class T>
void fillHooks(TypeInfo& info) {
  info.hasStep = !std::is_same_v<decltype(&T::onStep), void (Component::*)()>;
  info.hasLateStep = !std::is_same_v<decltype(&T::onLateStep), void (Component::*)()>;
  info.hasFixedStep = !std::is_same_v<decltype(&T::onFixedStep), void (Component::*)()>;
}
}  // namespace detail

// Registers a component type under `name`; call once from the type's own .cpp:
//   static const bool registered = sky::registerComponent<Foo>("Foo", [](auto& t) { t.field(...); });
template <class T, class Describe>
bool registerComponent(const char* name, Describe describe) {
  TypeInfo& info = TypeInfo::of<T>();
  info.name = name;
  if constexpr (!std::is_abstract_v<T>) info.create = [] { return std::unique_ptr<Component>(new T()); };
  detail::fillHooks<T>(info);
  TypeBuilder<T> b(info);
  describe(b);
  TypeInfo::add(info);
  return true;
}

// Registers a base type that scenes cannot place (its subclasses inherit its fields and operations).
template <class T, class Describe>
bool registerAbstract(const char* name, Describe describe) {
  TypeInfo& info = TypeInfo::of<T>();
  info.name = name;
  detail::fillHooks<T>(info);
  TypeBuilder<T> b(info);
  describe(b);
  TypeInfo::add(info);
  return true;
}

template <class T>
T* SceneObject::add() {
  return static_cast<T*>(add(TypeInfo::of<T>()));
}

// ---- field codecs ----

// Whole numbers that fit an int; other numbers that fit a float (both finite).
inline bool fitsInt(const Json& j) {
  if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX);
  if (!j.is_number_integer()) return false;
  const std::int64_t v = j.get<std::int64_t>();
  return v >= INT32_MIN && v <= INT32_MAX;
}
inline bool fitsFloat(const Json& j) {
  if (!j.is_number()) return false;
  const double v = j.get<double>();
  return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}
inline int readInt(const Json& j, FieldContext& ctx) {
  if (!j.is_number_integer()) ctx.fail("expected an integer");
  if (!fitsInt(j)) ctx.fail("integer out of range");
  return j.get<int>();
}
inline float readFloat(const Json& j, FieldContext& ctx, const std::string& what = "a number") {
  if (!j.is_number()) ctx.fail("expected " + what);
  if (!fitsFloat(j)) ctx.fail("number out of range");
  return j.get<float>();
}

template <>
struct FieldCodec<int> {
  static void read(const Json& j, int& out, FieldContext& ctx) { out = readInt(j, ctx); }
};
template <>
struct FieldCodec<float> {
  static void read(const Json& j, float& out, FieldContext& ctx) { out = readFloat(j, ctx); }
};
template <>
struct FieldCodec<double> {
  static void read(const Json& j, double& out, FieldContext& ctx) {
    if (!j.is_number()) ctx.fail("expected a number");
    if (!std::isfinite(j.get<double>())) ctx.fail("number out of range");
    out = j.get<double>();
  }
};
template <>
struct FieldCodec<bool> {
  static void read(const Json& j, bool& out, FieldContext& ctx) {
    if (!j.is_boolean()) ctx.fail("expected true or false");
    out = j.get<bool>();
  }
};
template <>
struct FieldCodec<std::string> {
  static void read(const Json& j, std::string& out, FieldContext& ctx) {
    if (!j.is_string()) ctx.fail("expected a string");
    out = j.get<std::string>();
  }
};
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void read(const Json& j, E& out, FieldContext& ctx) { out = static_cast<E>(readInt(j, ctx)); }
};
template <int N>
inline void readFloats(const Json& j, float* out, FieldContext& ctx, const char* what) {
  if (!j.is_array() || j.size() != N) ctx.fail(std::string("expected ") + what);
  for (int i = 0; i < N; ++i) out[i] = readFloat(j[i], ctx, what);
}
template <>
struct FieldCodec<Vec2> {
  static void read(const Json& j, Vec2& out, FieldContext& ctx) { readFloats<2>(j, &out.x, ctx, "[x, y]"); }
};
template <>
struct FieldCodec<Vec3> {
  static void read(const Json& j, Vec3& out, FieldContext& ctx) { readFloats<3>(j, &out.x, ctx, "[x, y, z]"); }
};
// Colours: [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Vec4> {
  static void read(const Json& j, Vec4& out, FieldContext& ctx);
};
// Rotations are written as Euler degrees [x, y, z].
template <>
struct FieldCodec<Quat> {
  static void read(const Json& j, Quat& out, FieldContext& ctx) {
    Vec3 e;
    readFloats<3>(j, &e.x, ctx, "Euler degrees [x, y, z]");
    out = quatFromEuler(e);
  }
};
std::string refName(const Json& j, FieldContext& ctx);
template <>
struct FieldCodec<ObjectRef> {
  static void read(const Json& j, ObjectRef& out, FieldContext& ctx) {
    if (j.is_null()) {
      out.reset();
      return;
    }
    out = ctx.resolveObject(refName(j, ctx));
  }
};
template <class T>
struct FieldCodec<Ref<T>> {
  static void read(const Json& j, Ref<T>& out, FieldContext& ctx) {
    if (j.is_null()) {
      out.reset();
      return;
    }
    const std::string name = refName(j, ctx);
    SceneObject* o = ctx.resolveObject(name);
    if (!o) {
      // Checking at load: the description must hold the component.
      if (ctx.checking() && !ctx.describedWith(name, TypeInfo::of<T>()))
        ctx.fail("object '" + name + "' has no " + TypeInfo::of<T>().name);
      return;
    }
    T* c = o->get<T>();
    if (!c) ctx.fail("object '" + name + "' has no " + TypeInfo::of<T>().name);
    out = c;
  }
};
template <>
struct FieldCodec<TemplateRef> {
  static void read(const Json& j, TemplateRef& out, FieldContext& ctx) {
    if (j.is_null()) {
      out = {};
      return;
    }
    if (!j.is_string()) ctx.fail("expected a template name");
    out = ctx.resolveTemplate(j.get<std::string>());
  }
};
template <>
struct FieldCodec<Binding> {
  static void read(const Json& j, Binding& out, FieldContext& ctx);
};
template <class T>
struct FieldCodec<std::vector<T>> {
  static void read(const Json& j, std::vector<T>& out, FieldContext& ctx) {
    if (!j.is_array()) ctx.fail("expected a list");
    out.clear();
    out.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) FieldCodec<T>::read(j[i], out[i], ctx);
  }
};
template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
  static void read(const Json& j, std::array<T, N>& out, FieldContext& ctx) {
    if (!j.is_array() || j.size() != N) ctx.fail("expected a list of " + std::to_string(N));
    for (std::size_t i = 0; i < N; ++i) FieldCodec<T>::read(j[i], out[i], ctx);
  }
};
// std::vector<bool> has no addressable elements; decode it on its own.
template <>
struct FieldCodec<std::vector<bool>> {
  static void read(const Json& j, std::vector<bool>& out, FieldContext& ctx) {
    if (!j.is_array()) ctx.fail("expected a list");
    out.clear();
    for (const auto& e : j) {
      if (!e.is_boolean()) ctx.fail("expected true or false");
      out.push_back(e.get<bool>());
    }
  }
};

}  // namespace sky
