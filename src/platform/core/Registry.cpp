/*
 * Holds the process-wide table of component types, answers name, inheritance, field and operation
 * lookups on it, and uses them to decode and run scene handlers. Field and operation searches
 * climb from a type through its bases, so a derived entry hides a base one. Decoding a handler
 * applies the same operation test as running it, so a mismatch shows when the scene is read. Bad
 * input is reported through FieldContext::fail, which does not return.
 */
#include "platform/core/Registry.h"

#include <algorithm>
#include <map>

#include "platform/device/Log.h"

namespace sky {
namespace {

// A static inside a function, so types can register from static initialisers in other files in
// whatever order those run.
std::map<std::string, TypeInfo*, std::less<>>& byName() {
  static std::map<std::string, TypeInfo*, std::less<>> m;
  return m;
}

std::vector<const TypeInfo*>& allTypes() {
  static std::vector<const TypeInfo*> v;
  return v;
}

}  // namespace

void TypeInfo::add(TypeInfo& info) {
  info.registered = true;
  byName()[info.name] = &info;
  allTypes().push_back(&info);
  // A new type may belong to the family of a type already listed, so cached families are rebuilt
  // at their next use.
  for (const TypeInfo* t : allTypes()) t->familyBuilt_ = false;
}

const TypeInfo* TypeInfo::find(std::string_view name) {
  auto it = byName().find(name);
  return it == byName().end() ? nullptr : it->second;
}

const std::vector<const TypeInfo*>& TypeInfo::all() { return allTypes(); }

bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

const std::vector<const TypeInfo*>& TypeInfo::family() const {
  if (!familyBuilt_) {
    family_.clear();
    for (const TypeInfo* t : allTypes())
      if (t->isA(*this)) family_.push_back(t);
    // A type asked before its own registration still finds itself in its family.
    if (std::find(family_.begin(), family_.end(), this) == family_.end()) family_.push_back(this);
    familyBuilt_ = true;
  }
  return family_;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

// At each level a match on argument kind beats an operation without a parameter, and an int may go
// to a float operation but not the reverse. With the argument 3, go(float) is taken before go(). A
// derived go() still wins over a base go(int), since a level is finished before moving up.
const OpInfo* TypeInfo::op(std::string_view n, ArgKind arg) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    // Most derived first, so an override registered by a subclass wins.
    for (const OpInfo& o : t->ops)
      if (o.name == n && (o.arg == arg || (o.arg == ArgKind::Float && arg == ArgKind::Int))) return &o;
    for (const OpInfo& o : t->ops)
      if (o.name == n && o.arg == ArgKind::None) return &o;
  }
  return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const OpInfo& o : t->ops)
      if (o.name == n) return &o;
  return nullptr;
}

// Runs one operation, on the first component that has it. `component` must be empty or a
// registered name, because the lookup result is dereferenced. Returning right after the call means
// the loop does not go on over a list the handler may have changed.
bool Binding::invoke() const {
  SceneObject* o = target.get();
  if (!o) return false;
  for (const auto& cp : o->components()) {
    Component* c = cp.get();
    if (!component.empty() && !c->type().isA(*TypeInfo::find(component))) continue;
    if (const OpInfo* info = c->type().op(call, kindOf(arg))) {
      info->call(*c, arg);
      return true;
    }
  }
  Log::error("Handler " + call + " not found on '" + o->name() + "'");
  return false;
}

std::string refName(const Json& j, FieldContext& ctx) {
  if (j.is_object() && j.contains("ref") && j["ref"].is_string()) return j["ref"].get<std::string>();
  if (!j.is_string()) ctx.fail("expected a reference {\"ref\": \"id\"}");
  return j.get<std::string>();
}

static float hexByte(const std::string& s, std::size_t at, FieldContext& ctx) {
  auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    ctx.fail("bad colour \"" + s + "\"");
    return 0;
  };
  // Two hex digits give 0 to 255, scaled to 0..1: "80" is 128 / 255, about 0.502.
  return static_cast<float>(digit(s[at]) * 16 + digit(s[at + 1])) / 255.0f;
}

void FieldCodec<Vec4>::read(const Json& j, Vec4& out, FieldContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // The length is checked first, so the offsets below stay inside the string. "#ff8000" gives
    // (1, 0.502, 0) with alpha 1.
    if (s.size() != 7 && s.size() != 9) ctx.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    if (s[0] != '#') ctx.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    out = Vec4(hexByte(s, 1, ctx), hexByte(s, 3, ctx), hexByte(s, 5, ctx), s.size() == 9 ? hexByte(s, 7, ctx) : 1.0f);
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.fail("expected a colour [r, g, b] or [r, g, b, a]");
  float v[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < j.size(); ++i) v[i] = readFloat(j[i], ctx, "a colour [r, g, b] or [r, g, b, a]");
  out = Vec4(v[0], v[1], v[2], v[3]);
}

static Value readArg(const Json& j, FieldContext& ctx) {
  if (j.is_null()) return {};
  if (j.is_boolean()) return j.get<bool>();
  // Integers come first because is_number accepts them too: 2 becomes an int, while 2.0 becomes a
  // float, which an int operation will not take.
  if (j.is_number_integer()) return readInt(j, ctx);
  if (j.is_number()) return readFloat(j, ctx);
  if (j.is_string()) return j.get<std::string>();
  if (j.is_array() && j.size() == 3) {
    Vec3 v;
    FieldCodec<Vec3>::read(j, v, ctx);
    return v;
  }
  ctx.fail("a handler argument must be an int, float, bool, string or [x, y, z]");
  return {};
}

void FieldCodec<Binding>::read(const Json& j, Binding& out, FieldContext& ctx) {
  if (!j.is_object() || !j.contains("target") || !j.contains("call") || !j["call"].is_string())
    ctx.fail("expected a handler {\"target\": id, \"call\": name, \"arg\": value}");
  out.call = j["call"].get<std::string>();
  out.arg = j.contains("arg") ? readArg(j["arg"], ctx) : Value{};
  out.component.clear();
  if (j.contains("component")) {
    if (!j["component"].is_string()) ctx.fail("'component' must be a component type name");
    out.component = j["component"].get<std::string>();
  }
  if (!out.component.empty() && !TypeInfo::find(out.component))
    ctx.fail("handler names unknown component type '" + out.component + "'");
  const std::string target = refName(j["target"], ctx);
  const std::string missing =
      "object '" + target + "' has no handler " + out.call + " taking " + argKindName(kindOf(out.arg));
  SceneObject* o = ctx.resolveObject(target);
  if (!o) {
    // With no object to look at, a check at load asks the description instead; otherwise the
    // target is left as it was.
    if (ctx.checking() && !ctx.describedWithHandler(target, out.component, out.call, kindOf(out.arg)))
      ctx.fail(missing);
    return;
  }
  out.target = o;
  for (const auto& c : o->components()) {
    if (!out.component.empty() && !c->type().isA(*TypeInfo::find(out.component))) continue;
    if (c->type().op(out.call, kindOf(out.arg))) return;
  }
  ctx.fail(missing);
}

}  // namespace sky
