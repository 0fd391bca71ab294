#include "platform/core/Scenes.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include "platform/core/Receivers.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneCache.h"
#include "platform/device/Log.h"
#include "platform/files/GameFiles.h"

namespace sky {
namespace {

// Scene files are read wherever the game's files live (a folder, or the copy built in).
std::string readFile(const std::string& path) {
  std::optional<std::string> text = GameFiles::read(path);
  if (!text) throw SceneError(path + ": cannot open the scene file");
  return std::move(*text);
}

std::string dirOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Limits that keep a broken or hostile file from taking the stack or the memory.
constexpr int kMaxDepth = 256;                // levels of children and template instances
constexpr std::size_t kMaxObjects = 1000000;  // objects one file may expand to

// Parses JSON text; a number too large for any field names its line (the parser gives none).
Json parseJson(const std::string& text, const std::string& path) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw SceneError(path + ": not valid JSON: " + e.what());
  } catch (const Json::exception& e) {
    const std::string what = e.what();
    const auto open = what.find('\''), close = what.rfind('\'');
    std::string where;
    if (open != std::string::npos && close > open) {
      const std::string token = what.substr(open + 1, close - open - 1);
      const auto at = text.find(token);
      if (at != std::string::npos)
        where =
            "line " + std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + ": ";
      throw SceneError(path + ": " + where + "the number " + token + " is too large for any field");
    }
    throw SceneError(path + ": not valid JSON: " + what);
  }
}

// The name an object goes by in messages, whatever its fields hold.
std::string labelOf(const Json& j) {
  if (!j.is_object()) return {};
  for (const char* key : {"id", "name"})
    if (j.contains(key) && j[key].is_string()) return j[key].get<std::string>();
  return {};
}

// Where an id resolves while checking: the objects of one scene or one template, and template
// instances inside them (ids inside an instance resolve there first).
struct CheckScope {
  std::map<std::string, const ObjectDesc*, std::less<>> ids;
  const CheckScope* outer = nullptr;
};

// Parses one scene file into expanded object descriptions, checking names and value types.
class Parser {
 public:
  Parser(std::string path) : path_(std::move(path)) {}

  std::shared_ptr<SceneDoc> run(const Json& root, const std::string& name) {
    auto doc = std::make_shared<SceneDoc>();
    doc->name = name;
    doc->path = path_;
    if (!root.is_object()) fail("", "the file must hold a JSON object");
    for (auto it = root.begin(); it != root.end(); ++it)
      if (it.key() != "include" && it.key() != "templates" && it.key() != "objects" && it.key() != "comment")
        fail("", "unknown key '" + it.key() + "'");
    if (root.contains("include")) readIncludes(root["include"]);
    if (root.contains("templates")) {
      if (!root["templates"].is_object()) fail("", "'templates' must be an object of name: object");
      for (auto it = root["templates"].begin(); it != root["templates"].end(); ++it)
        rawTemplates_[it.key()] = {it.value(), path_};
    }
    for (auto& [tname, raw] : rawTemplates_) {
      std::set<std::string> scopeIds;
      ObjectDesc desc = expandTemplate(tname, scopeIds);
      doc->templates.emplace(tname, std::move(desc));
    }
    std::set<std::string> topIds;
    if (root.contains("objects")) {
      if (!root["objects"].is_array()) fail("", "'objects' must be a list");
      for (const Json& o : root["objects"]) doc->objects.push_back(expand(o, topIds, path_));
    }
    // Value types and references, checked now so a broken file never reaches play: each
    // template within its own objects (as a spawn builds it), the scene's objects together.
    for (const auto& [tname, desc] : doc->templates) checkTree({&desc}, *doc, "template '" + tname + "': ");
    std::vector<const ObjectDesc*> roots;
    for (const ObjectDesc& desc : doc->objects) roots.push_back(&desc);
    checkTree(roots, *doc, "");
    return doc;
  }

 private:
  struct Raw {
    Json json;
    std::string file;
  };
  struct Placed {
    const ObjectDesc* desc;
    const CheckScope* scope;
  };

  [[noreturn]] void fail(const std::string& object, const std::string& what, const std::string& file = {}) const {
    std::string msg = (file.empty() ? path_ : file) + ": ";
    if (!object.empty()) msg += "object '" + object + "': ";
    throw SceneError(msg + what);
  }

  void readIncludes(const Json& list) {
    if (!list.is_array()) fail("", "'include' must be a list of file names");
    for (const Json& inc : list) {
      if (!inc.is_string()) fail("", "'include' must be a list of file names");
      const std::string file = inc.get<std::string>();
      if (file.empty() || file[0] == '/' || file.find("..") != std::string::npos)
        fail("", "include '" + file + "' must be a file inside the scenes folder");
      const std::string incPath = dirOf(path_) + "/" + file;
      const Json inner = parseJson(readFile(incPath), incPath);
      if (!inner.is_object() || !inner.contains("templates") || !inner["templates"].is_object())
        throw SceneError(incPath + ": an included file must hold {\"templates\": {...}}");
      for (auto it = inner["templates"].begin(); it != inner["templates"].end(); ++it)
        rawTemplates_[it.key()] = {it.value(), incPath};
    }
  }

  ObjectDesc expandTemplate(const std::string& tname, std::set<std::string>& scopeIds) {
    auto it = rawTemplates_.find(tname);
    if (it == rawTemplates_.end()) fail(tname, "unknown template '" + tname + "'");
    if (expanding_.count(tname)) fail(tname, "template '" + tname + "' includes itself");
    expanding_.insert(tname);
    const Json& raw = it->second.json;
    ObjectDesc desc = expand(raw, scopeIds, it->second.file);
    expanding_.erase(tname);
    // A template that names nothing itself is called after the template, in messages and in play.
    if (raw.is_object() && !raw.contains("name") && !raw.contains("id") && !raw.contains("template")) desc.name = tname;
    return desc;
  }

  // One object of the file: its template, own fields, overrides, components and children.
  ObjectDesc expand(const Json& j, std::set<std::string>& ids, const std::string& file) {
    const std::string label = labelOf(j);
    if (!j.is_object()) fail(label, "an object must be a JSON object", file);
    if (depth_ >= kMaxDepth) fail(label, "children nested deeper than " + std::to_string(kMaxDepth) + " levels", file);
    if (++expanded_ > kMaxObjects)
      fail("",
           "the file expands to more than " + std::to_string(kMaxObjects) + " objects (templates inside templates)");
    ++depth_;
    ObjectDesc desc = expandInstance(j, label, file);
    readOwnFields(j, desc, ids, label, file);
    if (j.contains("set")) applyOverrides(j["set"], desc, label, file);
    if (j.contains("components")) {
      if (!j["components"].is_array()) fail(label, "'components' must be a list", file);
      for (const Json& c : j["components"]) desc.components.push_back(component(c, label, file));
    }
    if (j.contains("children")) {
      if (!j["children"].is_array()) fail(label, "'children' must be a list", file);
      for (const Json& c : j["children"]) desc.children.push_back(expand(c, ids, file));
    }
    --depth_;
    return desc;
  }

  // The keys an object may have, and the template it copies (ids inside it get their own scope).
  ObjectDesc expandInstance(const Json& j, const std::string& label, const std::string& file) {
    static const std::set<std::string> keys = {"id",       "name",     "template", "tag",   "layer",
                                               "active",   "position", "rotation", "scale", "components",
                                               "children", "set",      "comment"};
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!keys.count(it.key())) fail(label, "unknown key '" + it.key() + "'", file);
    ObjectDesc desc;
    if (!j.contains("template")) return desc;
    if (!j["template"].is_string()) fail(label, "'template' must be a template name", file);
    std::set<std::string> inner;
    desc = expandTemplate(j["template"].get<std::string>(), inner);
    desc.scope = true;
    desc.id.clear();
    return desc;
  }

  void readOwnFields(const Json& j, ObjectDesc& desc, std::set<std::string>& ids, const std::string& label,
                     const std::string& file) {
    auto str = [&](const char* key, std::string& out) {
      if (!j.contains(key)) return;
      if (!j[key].is_string()) fail(label, std::string("'") + key + "' must be a string", file);
      out = j[key].get<std::string>();
    };
    str("id", desc.id);
    str("name", desc.name);
    str("tag", desc.tag);
    if (desc.name.empty()) desc.name = desc.id.empty() ? "Object" : desc.id;
    if (!desc.id.empty() && !ids.insert(desc.id).second) fail(label, "duplicate id '" + desc.id + "'", file);
    if (j.contains("layer")) {
      const Json& l = j["layer"];
      if (!l.is_number_integer() || !fitsInt(l) || l.get<int>() < 0 || l.get<int>() > 31)
        fail(label, "'layer' must be an integer 0 to 31", file);
      desc.layer = l.get<int>();
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) fail(label, "'active' must be true or false", file);
      desc.active = j["active"].get<bool>();
    }
    readVec(j, "position", desc.position, label, file);
    readVec(j, "rotation", desc.rotation, label, file);
    readVec(j, "scale", desc.scale, label, file);
  }

  void readVec(const Json& j, const std::string& key, Vec3& out, const std::string& label, const std::string& file) {
    if (!j.contains(key)) return;
    const Json& v = j[key];
    if (key == "scale" && v.is_number()) {
      if (!fitsFloat(v)) fail(label, "'scale': number out of range", file);
      out = Vec3(v.get<float>());
      return;
    }
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
      fail(label, "'" + key + "' must be [x, y, z]", file);
    for (int i = 0; i < 3; ++i)
      if (!fitsFloat(v[i])) fail(label, "'" + key + "': number out of range", file);
    out = Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
  }

  // "set": field values that replace the template's own.
  void applyOverrides(const Json& set, ObjectDesc& desc, const std::string& label, const std::string& file) {
    if (!set.is_object()) fail(label, "'set' must be {\"Type\": {field: value}}", file);
    for (auto it = set.begin(); it != set.end(); ++it) {
      const TypeInfo* t = TypeInfo::find(it.key());
      if (!t) fail(label, "unknown component '" + it.key() + "' in 'set'", file);
      ComponentDesc* target = nullptr;
      for (auto& c : desc.components)
        if (c.type->isA(*t)) {
          target = &c;
          break;
        }
      if (!target) fail(label, "'set' names " + it.key() + ", which the template does not have", file);
      if (!it.value().is_object()) fail(label, "'set' of " + it.key() + " must be an object", file);
      for (auto f = it.value().begin(); f != it.value().end(); ++f) {
        if (f.key() == "enabled") {
          if (!f.value().is_boolean()) fail(label, it.key() + ".enabled must be true or false", file);
          target->enabled = f.value().get<bool>();
          continue;
        }
        if (!target->type->field(f.key())) fail(label, it.key() + ": unknown field '" + f.key() + "'", file);
        target->fields[f.key()] = f.value();
      }
    }
  }

  ComponentDesc component(const Json& c, const std::string& label, const std::string& file) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      fail(label, "a component must be {\"type\": name, ...fields}", file);
    const std::string tname = c["type"].get<std::string>();
    ComponentDesc desc;
    desc.type = TypeInfo::find(tname);
    if (!desc.type) fail(label, "unknown component '" + tname + "'", file);
    if (!desc.type->create) fail(label, "component '" + tname + "' cannot be placed (abstract)", file);
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (it.key() == "type" || it.key() == "comment") continue;
      if (it.key() == "enabled") {
        if (!it.value().is_boolean()) fail(label, tname + ".enabled must be true or false", file);
        desc.enabled = it.value().get<bool>();
        continue;
      }
      if (!desc.type->field(it.key())) fail(label, tname + ": unknown field '" + it.key() + "'", file);
      desc.fields[it.key()] = it.value();
    }
    return desc;
  }

  // Resolves references the way a build would, against descriptions instead of live objects.
  class CheckContext : public FieldContext {
   public:
    CheckContext(const SceneDoc& doc, const CheckScope* scope, std::string where)
        : doc_(doc), scope_(scope), where_(std::move(where)) {}
    SceneObject* resolveObject(const std::string& ref) override {
      find(ref);
      return nullptr;
    }
    TemplateRef resolveTemplate(const std::string& name) override {
      if (!doc_.templates.count(name)) fail("unknown template '" + name + "'");
      return {};
    }
    bool checking() const override { return true; }
    bool describedWith(const std::string& ref, const TypeInfo& type) override {
      if (!type.registered) return true;  // a C++ base no file can name: only the build can tell
      for (const ComponentDesc& c : find(ref)->components)
        if (c.type->isA(type)) return true;
      return false;
    }
    bool describedWithHandler(const std::string& ref, const std::string& component, const std::string& call,
                              ArgKind arg) override {
      const TypeInfo* narrow = component.empty() ? nullptr : TypeInfo::find(component);
      for (const ComponentDesc& c : find(ref)->components)
        if ((!narrow || c.type->isA(*narrow)) && c.type->op(call, arg)) return true;
      return false;
    }
    [[noreturn]] void fail(const std::string& what) override { throw SceneError(where_ + ": " + what); }

   private:
    const ObjectDesc* find(const std::string& ref) {
      const auto slash = ref.find('/');
      const std::string head = ref.substr(0, slash);
      for (const CheckScope* s = scope_; s; s = s->outer) {
        auto it = s->ids.find(head);
        if (it == s->ids.end()) continue;
        if (slash == std::string::npos) return it->second;
        return child(*it->second, head, ref.substr(slash + 1));
      }
      CheckContext::fail("no object with id '" + head + "'");
    }
    const ObjectDesc* child(const ObjectDesc& from, const std::string& head, const std::string& path) {
      const ObjectDesc* d = &from;
      for (std::size_t at = 0; d && at <= path.size();) {
        const auto slash = std::min(path.find('/', at), path.size());
        const std::string part = path.substr(at, slash - at);
        const ObjectDesc* next = nullptr;
        for (const ObjectDesc& ch : d->children)
          if (ch.name == part) {
            next = &ch;
            break;
          }
        d = next;
        at = slash + 1;
      }
      if (!d) CheckContext::fail("object '" + head + "' has no child '" + path + "'");
      return d;
    }

    const SceneDoc& doc_;
    const CheckScope* scope_;
    std::string where_;
  };

  // Gives every object the scope its references resolve in, as the builder does.
  void place(const ObjectDesc& desc, CheckScope* scope, std::vector<std::unique_ptr<CheckScope>>& scopes,
             std::vector<Placed>& out) const {
    if (!desc.id.empty()) scope->ids[desc.id] = &desc;
    CheckScope* inner = scope;
    if (desc.scope) {
      scopes.push_back(std::make_unique<CheckScope>());
      inner = scopes.back().get();
      inner->outer = scope;
      if (!desc.id.empty()) inner->ids[desc.id] = &desc;
    }
    out.push_back({&desc, inner});
    for (const ObjectDesc& ch : desc.children) place(ch, inner, scopes, out);
  }

  void checkTree(const std::vector<const ObjectDesc*>& roots, const SceneDoc& doc, const std::string& within) const {
    std::vector<std::unique_ptr<CheckScope>> scopes;
    scopes.push_back(std::make_unique<CheckScope>());
    std::vector<Placed> placed;
    for (const ObjectDesc* r : roots) place(*r, scopes.front().get(), scopes, placed);
    for (const Placed& p : placed)
      for (const ComponentDesc& c : p.desc->components)
        for (auto it = c.fields.begin(); it != c.fields.end(); ++it) {
          CheckContext ctx(doc, p.scope,
                           path_ + ": " + within + "object '" + p.desc->name + "': " + c.type->name + "." + it.key());
          checkField(*c.type->field(it.key()), it.value(), ctx);
        }
  }

  // A JSON value of an unexpected kind deep inside a field is that field's error, not an abort.
  static void checkField(const FieldInfo& f, const Json& value, CheckContext& ctx) {
    try {
      f.check(value, ctx);
    } catch (const Json::exception& e) {
      ctx.fail(std::string("unexpected value: ") + e.what());
    }
  }

  std::string path_;
  std::map<std::string, Raw> rawTemplates_;
  std::set<std::string> expanding_;
  int depth_ = 0;
  std::size_t expanded_ = 0;
};

// ---------------------------------------------------------------- instantiation

struct Scope {
  std::map<std::string, SceneObject*, std::less<>> ids;
  Scope* outer = nullptr;
};

struct Pending {
  Component* component;
  const ComponentDesc* desc;
  Scope* scope;
  std::string objectName;
};

class Builder {
 public:
  Builder(Runtime& rt, std::shared_ptr<const SceneDoc> doc) : rt_(rt), doc_(std::move(doc)) {}

  SceneObject* build(const ObjectDesc& desc, Scope* scope, SceneObject* parent) {
    auto owned = rt_.makeObject(desc.name);
    SceneObject* o = owned.get();
    o->setTag(desc.tag);
    o->setLayer(desc.layer);
    o->setActive(desc.active);
    o->transform().setLocalPosition(desc.position);
    o->transform().setLocalRotation(quatFromEuler(desc.rotation));
    o->transform().setLocalScale(desc.scale);
    if (!desc.id.empty()) scope->ids[desc.id] = o;
    Scope* inner = scope;
    if (desc.scope) {
      scopes_.push_back(std::make_unique<Scope>());
      inner = scopes_.back().get();
      inner->outer = scope;
      if (!desc.id.empty()) inner->ids[desc.id] = o;
    }
    for (const ComponentDesc& c : desc.components) {
      Component* comp = rt_.attach(*o, *c.type);
      if (!comp) throw SceneError(doc_->path + ": object '" + desc.name + "': cannot create " + c.type->name);
      if (!c.enabled) comp->setEnabled(false);
      pending_.push_back({comp, &c, inner, desc.name});
    }
    if (parent) o->transform().setParent(&parent->transform(), false);
    made_.push_back(std::move(owned));
    for (const ObjectDesc& ch : desc.children) build(ch, inner, o);
    return o;
  }

  // Makes the built objects known to the runtime, then applies the field values.
  void adoptAndApply() {
    for (auto& o : made_) adopt(std::move(o));
    made_.clear();
    for (Pending& p : pending_) {
      for (auto it = p.desc->fields.begin(); it != p.desc->fields.end(); ++it) {
        ApplyContext ctx(*this, p.scope,
                         doc_->path + ": object '" + p.objectName + "': " + p.desc->type->name + "." + it.key());
        try {
          p.desc->type->field(it.key())->apply(*p.component, it.value(), ctx);
        } catch (const Json::exception& e) {
          ctx.fail(std::string("unexpected value: ") + e.what());
        }
      }
    }
  }

  std::vector<std::unique_ptr<SceneObject>> made_;

 private:
  void adopt(std::unique_ptr<SceneObject> o);

  class ApplyContext : public FieldContext {
   public:
    ApplyContext(Builder& b, Scope* scope, std::string where) : b_(b), scope_(scope), where_(std::move(where)) {}
    SceneObject* resolveObject(const std::string& ref) override {
      const auto slash = ref.find('/');
      const std::string head = ref.substr(0, slash);
      for (Scope* s = scope_; s; s = s->outer) {
        auto it = s->ids.find(head);
        if (it == s->ids.end()) continue;
        if (slash == std::string::npos) return it->second;
        Transform* t = it->second->transform().find(ref.substr(slash + 1));
        if (!t) fail("object '" + head + "' has no child '" + ref.substr(slash + 1) + "'");
        return &t->object();
      }
      // Called directly: a Debug build does not see that the virtual call never returns.
      ApplyContext::fail("no object with id '" + head + "'");
    }
    TemplateRef resolveTemplate(const std::string& name) override {
      auto it = b_.doc_->templates.find(name);
      if (it == b_.doc_->templates.end()) fail("unknown template '" + name + "'");
      return TemplateRef{b_.doc_, &it->second, name};
    }
    bool checking() const override { return false; }
    [[noreturn]] void fail(const std::string& what) override { throw SceneError(where_ + ": " + what); }

   private:
    Builder& b_;
    Scope* scope_;
    std::string where_;
  };

  Runtime& rt_;
  std::shared_ptr<const SceneDoc> doc_;
  std::vector<std::unique_ptr<Scope>> scopes_;
  std::vector<Pending> pending_;
};

}  // namespace

// Adoption needs the runtime's private insertion; it goes through a small friend hook.
struct RuntimeAccess {
  static void adopt(Runtime& rt, std::unique_ptr<SceneObject> o);
};

void Builder::adopt(std::unique_ptr<SceneObject> o) { RuntimeAccess::adopt(rt_, std::move(o)); }

namespace {

// Builds the objects, makes them known to the runtime and applies their fields, but keeps them
// out of the scene tree: no hooks have run and lookups do not see them. On a broken file nothing
// of it stays and the error goes on.
std::vector<SceneObject*> buildDetached(Runtime& rt, const std::shared_ptr<const SceneDoc>& doc,
                                        const std::vector<const ObjectDesc*>& descs) {
  // One scope for all roots, so objects of a scene refer to each other freely.
  Scope top;
  Builder b(rt, doc);
  std::vector<SceneObject*> roots;
  for (const ObjectDesc* desc : descs) roots.push_back(b.build(*desc, &top, nullptr));
  try {
    b.adoptAndApply();
  } catch (...) {
    // Only what this build made goes, at once and without hooks: the frame may be walking its
    // lists, and everything else is destroyed at the end of the frame as always.
    for (SceneObject* r : roots) rt.discardDetached(r);
    throw;
  }
  return roots;
}

// Puts detached roots into the scene (under `parent`), which runs their creation hooks.
void insertRoots(Runtime& rt, const std::vector<SceneObject*>& roots, SceneObject* parent, const Vec3* position,
                 const Quat* rotation) {
  for (SceneObject* root : roots) {
    Transform& t = root->transform();
    if (position) t.setLocalPosition(parent ? parent->transform().inverseTransformPoint(*position) : *position);
    if (rotation) t.setLocalRotation(parent ? glm::inverse(parent->transform().rotation()) * *rotation : *rotation);
    rt.insertTree(root, parent);
  }
}

std::vector<const ObjectDesc*> rootDescs(const SceneDoc& d) {
  std::vector<const ObjectDesc*> descs;
  for (const ObjectDesc& desc : d.objects) descs.push_back(&desc);
  return descs;
}

}  // namespace

std::vector<SceneObject*> buildFromDescs(Runtime& rt, const std::shared_ptr<const SceneDoc>& doc,
                                         const std::vector<const ObjectDesc*>& descs, SceneObject* parent,
                                         const Vec3* position, const Quat* rotation) {
  std::vector<SceneObject*> roots = buildDetached(rt, doc, descs);
  insertRoots(rt, roots, parent, position, rotation);
  return roots;
}

SceneObject* buildFromDesc(Runtime& rt, const std::shared_ptr<const SceneDoc>& doc, const ObjectDesc& desc,
                           SceneObject* parent, const Vec3* position, const Quat* rotation) {
  return buildFromDescs(rt, doc, {&desc}, parent, position, rotation).front();
}

// ---------------------------------------------------------------- scenes

Scenes::Scenes(Runtime& rt) : rt_(rt) {
  if (!rt.options().scenesDir.empty()) {
    folder_ = rt.options().scenesDir;
  } else {
    folder_ = GameFiles::scenesFolder();
  }
}

void Scenes::setFolder(std::string folder) {
  folder_ = std::move(folder);
  buildLoaded_ = false;
  cache_.clear();
}

void Scenes::loadBuildList() const {
  if (buildLoaded_) return;
  buildLoaded_ = true;
  build_.clear();
  const std::string path = folder_ + "/build.json";
  const Json j = parseJson(readFile(path), path);
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    throw SceneError(path + ": expected {\"scenes\": [names in build order]}");
  for (const Json& n : j["scenes"]) {
    if (!n.is_string()) throw SceneError(path + ": scene names must be strings");
    build_.push_back(n.get<std::string>());
  }
}

const std::vector<std::string>& Scenes::buildList() const {
  loadBuildList();
  return build_;
}

int Scenes::indexOf(std::string_view name) const {
  const auto& b = buildList();
  for (std::size_t i = 0; i < b.size(); ++i)
    if (b[i] == name) return static_cast<int>(i);
  return -1;
}

std::optional<std::string> Scenes::nameOf(int index) const {
  const auto& b = buildList();
  if (index < 0 || index >= static_cast<int>(b.size())) return std::nullopt;
  return b[static_cast<std::size_t>(index)];
}

std::shared_ptr<SceneDoc> Scenes::parseText(const std::string& text, const std::string& name, const std::string& path) {
  auto doc = Parser(path).run(parseJson(text, path), name);
  checkRequiredReceivers(*doc);
  return doc;
}

std::shared_ptr<SceneDoc> Scenes::parseFile(const std::string& path, const std::string& name) {
  const std::string text = readFile(path);
  return SceneCache::load(path, text, name, [&] { return parseText(text, name, path); });
}

std::shared_ptr<const SceneDoc> Scenes::doc(std::string_view name) {
  auto it = cache_.find(name);
  if (it != cache_.end()) return it->second;
  if (indexOf(name) < 0) throw SceneError("Scene '" + std::string(name) + "' is not in the build list");
  auto d = parseFile(folder_ + "/" + std::string(name) + ".json", std::string(name));
  cache_.emplace(std::string(name), d);
  return d;
}

void Scenes::instantiate(const std::shared_ptr<const SceneDoc>& d) {
  buildFromDescs(rt_, d, rootDescs(*d), nullptr, nullptr, nullptr);
}

void Scenes::loadNow(std::string_view name) {
  auto d = doc(name);
  // The new scene is built before the old one goes, so that a reference or handler that only
  // fails while building leaves the running scene as it was.
  const std::vector<SceneObject*> roots = buildDetached(rt_, d, rootDescs(*d));
  pending_.reset();
  rt_.unloadScene();
  activeName_ = std::string(name);
  activeIndex_ = indexOf(name);
  insertRoots(rt_, roots, nullptr, nullptr, nullptr);
  rt_.notifySceneLoaded();
  if (onActivated) onActivated(activeName_, activeIndex_);
}

bool Scenes::request(std::string_view name, std::shared_ptr<LoadOperation> op) {
  try {
    doc(name);
  } catch (const SceneError& e) {
    Log::error(e.what());
    if (op) {
      op->failed_ = true;
      op->done_ = true;
    }
    return false;
  }
  pending_ = Pending{std::string(name), std::move(op), rt_.time().frame};
  return true;
}

bool Scenes::load(std::string_view name) { return request(name, nullptr); }

bool Scenes::load(int index) {
  auto n = nameOf(index);
  if (!n) {
    Log::error("Scene with build index " + std::to_string(index) + " is not in the build list");
    return false;
  }
  return request(*n, nullptr);
}

std::shared_ptr<LoadOperation> Scenes::loadAsync(std::string_view name) {
  auto op = std::make_shared<LoadOperation>();
  request(name, op);
  return op;
}

std::shared_ptr<LoadOperation> Scenes::loadAsync(int index) {
  auto op = std::make_shared<LoadOperation>();
  auto n = nameOf(index);
  if (!n) {
    Log::error("Scene with build index " + std::to_string(index) + " is not in the build list");
    op->failed_ = true;
    op->done_ = true;
    return op;
  }
  request(*n, op);
  return op;
}

WaitAwaiter waitLoaded(std::shared_ptr<LoadOperation> op) {
  // The condition is made here, outside any routine, so it is safe from the compiler fault
  // described beside waitUntil.
  return waitUntil([op = std::move(op)] { return !op || op->done(); });
}

void Scenes::endFrame() {
  if (!pending_) return;
  // An asynchronous load takes effect one full frame after its request.
  if (pending_->op && rt_.time().frame <= pending_->requestFrame) return;
  Pending p = std::move(*pending_);
  pending_.reset();
  try {
    loadNow(p.name);
  } catch (const SceneError& e) {
    Log::error(e.what());
    if (p.op) p.op->failed_ = true;
  }
  if (p.op) p.op->done_ = true;
}

}  // namespace sky
