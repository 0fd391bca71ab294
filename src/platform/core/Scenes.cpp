/*
 * Reads JSON scene files, turns them into live objects and switches the running scene. A Parser
 * expands templates and checks names and field values, giving a SceneDoc; a Builder then makes
 * objects and components from that document and applies the stored field values in a second pass,
 * once every id is known. Scenes keeps the build list, a cache of parsed documents and one slot
 * for a requested load, which endFrame carries out. Broken input travels as SceneError: doc,
 * loadNow and the parse functions let it out, while request and endFrame log it. The new objects
 * are built completely before the old scene is unloaded.
 */
#include "platform/core/Scenes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "platform/core/Runtime.h"
#include "platform/device/Log.h"

namespace sky {
namespace {

// Used for scene files, includes and the build list alike. An empty file comes back as an empty
// string, which Json::parse then rejects.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneError(path + ": cannot open the scene file");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// "scenes/a.json" gives "scenes" and "a.json" gives ".". "/a.json" gives an empty string, which
// still works because the caller adds "/" before the file name.
std::string dirOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Parses one scene file into expanded object descriptions, checking names and value types.
class Parser {
 public:
  Parser(std::string path) : path_(std::move(path)) {}

  // The order matters: included templates first, then the file's own, then expansion of templates,
  // then objects, and the value checks last, when every id and template name has been collected.
  std::shared_ptr<SceneDoc> run(const Json& root, const std::string& name) {
    auto doc = std::make_shared<SceneDoc>();
    doc->name = name;
    doc->path = path_;
    if (!root.is_object()) fail("", "the file must hold a JSON object");
    for (auto it = root.begin(); it != root.end(); ++it)
      if (it.key() != "include" && it.key() != "templates" && it.key() != "objects" && it.key() != "comment")
        fail("", "unknown key '" + it.key() + "'");
    if (root.contains("include")) {
      if (!root["include"].is_array()) fail("", "'include' must be a list of file names");
      // Files are merged in list order and a later template replaces an earlier one of the same
      // name. The file's own templates are stored after this loop, so they win over included ones.
      // Only "templates" is taken from an included file; an include list inside it is not
      // followed.
      for (const Json& inc : root["include"]) {
        if (!inc.is_string()) fail("", "'include' must be a list of file names");
        const std::string file = inc.get<std::string>();
        // Subfolders are allowed, but ".." is refused anywhere in the text, so even a plain name
        // like "a..b.json" fails.
        if (file.empty() || file[0] == '/' || file.find("..") != std::string::npos)
          fail("", "include '" + file + "' must be a file inside the scenes folder");
        // Includes are looked up beside the including file. For text parsed under the default path
        // "<memory>" that means the working directory, since the path has no slash.
        const std::string incPath = dirOf(path_) + "/" + file;
        Json inner;
        try {
          inner = Json::parse(readFile(incPath));
        } catch (const Json::exception& e) {  // a syntax error, or a number too large to hold
          throw SceneError(incPath + ": not valid JSON: " + e.what());
        }
        if (!inner.is_object() || !inner.contains("templates") || !inner["templates"].is_object())
          throw SceneError(incPath + ": an included file must hold {\"templates\": {...}}");
        for (auto it = inner["templates"].begin(); it != inner["templates"].end(); ++it)
          rawTemplates_[it.key()] = {it.value(), incPath};
      }
    }
    if (root.contains("templates")) {
      if (!root["templates"].is_object()) fail("", "'templates' must be an object of name: object");
      for (auto it = root["templates"].begin(); it != root["templates"].end(); ++it)
        rawTemplates_[it.key()] = {it.value(), path_};
    }
    // Every template is expanded, used or not, so a broken one fails the file even if no object
    // places it. Each gets its own id set, because ids need to be unique only within one template.
    for (auto& [tname, raw] : rawTemplates_) {
      std::set<std::string> scopeIds;
      ObjectDesc desc = expandTemplate(tname, scopeIds);
      doc->templates.emplace(tname, std::move(desc));
    }
    // One set serves all top-level objects and their nested children, so an id may appear once in
    // the whole scene outside template contents.
    std::set<std::string> topIds;
    if (root.contains("objects")) {
      if (!root["objects"].is_array()) fail("", "'objects' must be a list");
      for (const Json& o : root["objects"]) doc->objects.push_back(expand(o, topIds, path_));
    }
    // Value types and references, checked now so a broken file never reaches play.
    for (const auto& [tname, desc] : doc->templates) check(desc, *doc);
    // This has to wait until all objects are expanded: a field may refer to an object that stands
    // later in the list.
    for (const ObjectDesc& desc : doc->objects) check(desc, *doc);
    return doc;
  }

 private:
  // The source file is kept with the JSON so that an error in an included template names the file
  // it came from.
  struct Raw {
    Json json;
    std::string file;
  };

  [[noreturn]] void fail(const std::string& object, const std::string& what, const std::string& file = {}) const {
    std::string msg = (file.empty() ? path_ : file) + ": ";
    if (!object.empty()) msg += "object '" + object + "': ";
    throw SceneError(msg + what);
  }

  // The names in expanding_ form the current chain of expansions. If A places B and B places A,
  // the second A is found in the set and refused instead of recursing forever. The name is taken
  // out again afterwards, so using one template twice side by side is fine.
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

  // Starts from the defaults, or from a full copy of the named template, and then overwrites only
  // what this JSON object mentions; a key left out keeps the template's value. `ids` belongs to
  // the surrounding scope and is passed on to the children written here.
  ObjectDesc expand(const Json& j, std::set<std::string>& ids, const std::string& file) {
    static const std::set<std::string> keys = {"id",       "name",     "template", "tag",   "layer",
                                               "active",   "position", "rotation", "scale", "components",
                                               "children", "set",      "comment"};
    std::string label = j.is_object() ? j.value("id", j.value("name", std::string())) : std::string();
    if (!j.is_object()) fail(label, "an object must be a JSON object", file);
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!keys.count(it.key())) fail(label, "unknown key '" + it.key() + "'", file);

    ObjectDesc desc;
    if (j.contains("template")) {
      if (!j["template"].is_string()) fail(label, "'template' must be a template name", file);
      // Ids within the template are collected apart from the caller's, so two instances of one
      // template do not clash.
      std::set<std::string> inner;
      desc = expandTemplate(j["template"].get<std::string>(), inner);
      desc.scope = true;
      // The id of the template's root is not inherited. Otherwise two instances placed without an
      // id of their own would both carry it, and the second would be refused as a duplicate.
      desc.id.clear();
    }
    auto str = [&](const char* key, std::string& out) {
      if (!j.contains(key)) return;
      if (!j[key].is_string()) fail(label, std::string("'") + key + "' must be a string", file);
      out = j[key].get<std::string>();
    };
    auto vec = [&](const char* key, Vec3& out) {
      if (!j.contains(key)) return;
      const Json& v = j[key];
      // Only scale may be a single number: 2 becomes (2, 2, 2).
      if (std::string(key) == "scale" && v.is_number()) {
        out = Vec3(v.get<float>());
        return;
      }
      if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        fail(label, std::string("'") + key + "' must be [x, y, z]", file);
      out = Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    };
    str("id", desc.id);
    str("name", desc.name);
    str("tag", desc.tag);
    // Reached with an empty name only when neither this object nor its template supplied one. An
    // object with just the id "door" is then named "door".
    if (desc.name.empty()) desc.name = desc.id.empty() ? "Object" : desc.id;
    if (!desc.id.empty()) {
      if (!ids.insert(desc.id).second) fail(label, "duplicate id '" + desc.id + "'", file);
      // This set is flat, across all scopes, and serves the reference check in CheckContext.
      allIds_.insert(desc.id);
    }
    if (j.contains("layer")) {
      // The integer test comes first, so the conversions run only on whole numbers and 3.5 is
      // refused rather than cut to 3.
      if (!j["layer"].is_number_integer() || j["layer"].get<int>() < 0 || j["layer"].get<int>() > 31)
        fail(label, "'layer' must be an integer 0 to 31", file);
      desc.layer = j["layer"].get<int>();
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) fail(label, "'active' must be true or false", file);
      desc.active = j["active"].get<bool>();
    }
    vec("position", desc.position);
    vec("rotation", desc.rotation);
    vec("scale", desc.scale);
    // Handled before "components", so it reaches only the components that came from the template,
    // not those added by the same object. Without a template there is nothing to match and any
    // entry fails.
    if (j.contains("set")) {
      if (!j["set"].is_object()) fail(label, "'set' must be {\"Type\": {field: value}}", file);
      for (auto it = j["set"].begin(); it != j["set"].end(); ++it) {
        const TypeInfo* t = TypeInfo::find(it.key());
        if (!t) fail(label, "unknown component '" + it.key() + "' in 'set'", file);
        ComponentDesc* target = nullptr;
        // The first component that matches is the one changed, also when several would match.
        // Because isA decides, the entry may name a base type; its field names are then looked up
        // in the component's actual type.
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
          // Replaces the template's whole value for the field, without merging. The value's type
          // is tested later, in check().
          target->fields[f.key()] = f.value();
        }
      }
    }
    if (j.contains("components")) {
      if (!j["components"].is_array()) fail(label, "'components' must be a list", file);
      // Appended after the template's components; the same goes for children below.
      for (const Json& c : j["components"]) desc.components.push_back(component(c, label, file));
    }
    if (j.contains("children")) {
      if (!j["children"].is_array()) fail(label, "'children' must be a list", file);
      for (const Json& c : j["children"]) desc.children.push_back(expand(c, ids, file));
    }
    return desc;
  }

  // Checks the type and the field names only and keeps the values as raw JSON. "enabled" is stored
  // apart and never enters `fields`, so every key in there is a real field of the type.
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

  // Stands in for ApplyContext during the dry run, when no objects exist: references are tested
  // for existence and answered with null or an empty TemplateRef.
  class CheckContext : public FieldContext {
   public:
    CheckContext(const Parser& p, const SceneDoc& doc, std::string where)
        : p_(p), doc_(doc), where_(std::move(where)) {}
    SceneObject* resolveObject(const std::string& ref) override {
      // For "door/handle" only "door" can be tested here, as child paths need live objects. Scopes
      // are not considered either, so an id that exists only inside some other template instance
      // passes now and fails in ApplyContext.
      const std::string head = ref.substr(0, ref.find('/'));
      if (!p_.allIds_.count(head)) fail("no object with id '" + head + "'");
      return nullptr;
    }
    TemplateRef resolveTemplate(const std::string& name) override {
      if (!doc_.templates.count(name) && !p_.rawTemplates_.count(name)) fail("unknown template '" + name + "'");
      return {};
    }
    bool checking() const override { return true; }
    [[noreturn]] void fail(const std::string& what) override { throw SceneError(where_ + ": " + what); }

   private:
    const Parser& p_;
    const SceneDoc& doc_;
    std::string where_;
  };

  // The field lookup needs no null test, since component() and the "set" step have already refused
  // unknown names. Messages carry the scene's path, also for values that came from an included
  // template.
  void check(const ObjectDesc& desc, const SceneDoc& doc) {
    for (const ComponentDesc& c : desc.components)
      for (auto it = c.fields.begin(); it != c.fields.end(); ++it) {
        CheckContext ctx(*this, doc, path_ + ": object '" + desc.name + "': " + c.type->name + "." + it.key());
        c.type->field(it.key())->check(it.value(), ctx);
      }
    for (const ObjectDesc& ch : desc.children) check(ch, doc);
  }

  std::string path_;
  std::map<std::string, Raw> rawTemplates_;
  std::set<std::string> expanding_;
  std::set<std::string> allIds_;
};

// ---------------------------------------------------------------- instantiation

struct Scope {
  // The ids visible at one level: the scene's roots share one Scope and each template instance
  // adds its own. Lookup starts at the innermost and follows `outer`.
  std::map<std::string, SceneObject*, std::less<>> ids;
  Scope* outer = nullptr;
};

// Field values waiting to be applied. It owns none of its pointers: `desc` points into the
// SceneDoc that the Builder holds, and `scope` into scopes_ or the caller's top scope, so entries
// must not outlive the build.
struct Pending {
  Component* component;
  const ComponentDesc* desc;
  Scope* scope;
  std::string objectName;
};

class Builder {
 public:
  Builder(Runtime& rt, std::shared_ptr<const SceneDoc> doc) : rt_(rt), doc_(std::move(doc)) {}

  // Makes one object and, recursively, its children, and records its ids and components without
  // applying any field. The object belongs to made_ until adoption, so an exception in this pass
  // releases everything built so far along with the Builder.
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
    // With two crates that each contain a "lid", every crate gets its own Scope, so a reference
    // inside a crate finds its own lid. From outside, the crate's id is visible, and its contents
    // are reached by a path after that id.
    if (desc.scope) {
      // Allocated one by one because Pending entries and inner scopes keep raw pointers, which
      // must stay valid while this vector grows.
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
    // All objects are adopted before the first field is applied, so a reference may resolve to an
    // object that comes later in the scene.
    for (auto& o : made_) adopt(std::move(o));
    made_.clear();
    for (Pending& p : pending_) {
      for (auto it = p.desc->fields.begin(); it != p.desc->fields.end(); ++it) {
        ApplyContext ctx(*this, p.scope,
                         doc_->path + ": object '" + p.objectName + "': " + p.desc->type->name + "." + it.key());
        p.desc->type->field(it.key())->apply(*p.component, it.value(), ctx);
      }
    }
  }

  // Owns the objects between build and adoption, each parent before its children.
  std::vector<std::unique_ptr<SceneObject>> made_;

 private:
  void adopt(std::unique_ptr<SceneObject> o);

  class ApplyContext : public FieldContext {
   public:
    ApplyContext(Builder& b, Scope* scope, std::string where) : b_(b), scope_(scope), where_(std::move(where)) {}
    SceneObject* resolveObject(const std::string& ref) override {
      const auto slash = ref.find('/');
      const std::string head = ref.substr(0, slash);
      // The nearest scope that knows the id decides, hiding the same id further out. For
      // "door/hinge/pin" the id is "door" and "hinge/pin" is searched below it; if that path is
      // missing, the search stops with an error and does not try outer scopes.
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
      // The pointer leads into the document's own template map, so the document is handed over
      // with it.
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

// Defined down here because RuntimeAccess has to be declared first, and that struct must sit
// outside the unnamed namespace for Runtime to be able to name it as a friend.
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
  // Kept outside the try block: until adoption the Builder still owns the objects, so the runtime
  // must not be asked to destroy them.
  for (const ObjectDesc* desc : descs) roots.push_back(b.build(*desc, &top, nullptr));
  try {
    b.adoptAndApply();
  } catch (...) {
    for (SceneObject* r : roots) rt.destroy(r);
    rt.flushDestroyed();
    throw;
  }
  return roots;
}

// Puts detached roots into the scene (under `parent`), which runs their creation hooks.
void insertRoots(Runtime& rt, const std::vector<SceneObject*>& roots, SceneObject* parent, const Vec3* position,
                 const Quat* rotation) {
  // `position` and `rotation` are in world space, and null keeps the described value. Both are set
  // before insertTree so that creation hooks already see the final placement. When several roots
  // are given, all receive the same one.
  for (SceneObject* root : roots) {
    Transform& t = root->transform();
    // With an unrotated, unscaled parent at (10, 0, 0), a position of (12, 0, 0) becomes the local
    // (2, 0, 0).
    if (position) t.setLocalPosition(parent ? parent->transform().inverseTransformPoint(*position) : *position);
    // World rotation is parent times local, so the parent's inverse goes on the left; swapping the
    // factors would give a different rotation.
    if (rotation) t.setLocalRotation(parent ? glm::inverse(parent->transform().rotation()) * *rotation : *rotation);
    rt.insertTree(root, parent);
  }
}

// The pointers lead into the document's list, so the document must stay alive and unchanged while
// they are used.
std::vector<const ObjectDesc*> rootDescs(const SceneDoc& d) {
  std::vector<const ObjectDesc*> descs;
  for (const ObjectDesc& desc : d.objects) descs.push_back(&desc);
  return descs;
}

}  // namespace

std::vector<SceneObject*> buildFromDescs(Runtime& rt, const std::shared_ptr<const SceneDoc>& doc,
                                         const std::vector<const ObjectDesc*>& descs, SceneObject* parent,
                                         const Vec3* position, const Quat* rotation) {
  // If this throws, nothing has entered the scene tree yet.
  std::vector<SceneObject*> roots = buildDetached(rt, doc, descs);
  insertRoots(rt, roots, parent, position, rotation);
  return roots;
}

SceneObject* buildFromDesc(Runtime& rt, const std::shared_ptr<const SceneDoc>& doc, const ObjectDesc& desc,
                           SceneObject* parent, const Vec3* position, const Quat* rotation) {
  // One description gives exactly one root, so front() is valid.
  return buildFromDescs(rt, doc, {&desc}, parent, position, rotation).front();
}

// ---------------------------------------------------------------- scenes

namespace {

// An installed or copied game finds the scenes beside its executable (or in share/skyhunt next to
// its bin folder); a build in the source tree finds the tree's own.
std::string defaultScenesFolder() {
  // The error-code overloads do not throw. Where the link cannot be read, the search falls through
  // to the source tree.
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path dir = exe.parent_path();
    // For a program in /opt/game/bin this tries /opt/game/bin/scenes and then
    // /opt/game/share/skyhunt/scenes. A folder counts only if it holds build.json.
    for (const std::filesystem::path& candidate :
         {dir / "scenes", dir.parent_path() / "share" / "skyhunt" / "scenes"}) {
      if (std::filesystem::is_regular_file(candidate / "build.json", ec)) return candidate.string();
    }
  }
  return std::string(SKYHUNT_SOURCE_DIR) + "/scenes";
}

}  // namespace

Scenes::Scenes(Runtime& rt) : rt_(rt) {
  // The runtime option beats the environment variable, which beats the search; an empty variable
  // counts as not set.
  if (!rt.options().scenesDir.empty()) {
    folder_ = rt.options().scenesDir;
  } else if (const char* env = std::getenv("SKYHUNT_SCENES_DIR"); env && *env) {
    folder_ = env;
  } else {
    folder_ = defaultScenesFolder();
  }
}

// Forgets everything read from the old folder. A load already requested stays pending by name, so
// it will be read from the new folder.
void Scenes::setFolder(std::string folder) {
  folder_ = std::move(folder);
  buildLoaded_ = false;
  cache_.clear();
}

void Scenes::loadBuildList() const {
  // The list is read on first need and then kept, so later edits to build.json are not seen until
  // setFolder is called.
  if (buildLoaded_) return;
  buildLoaded_ = true;
  build_.clear();
  const std::string path = folder_ + "/build.json";
  Json j;
  try {
    j = Json::parse(readFile(path));
  } catch (const Json::exception& e) {  // a syntax error, or a number too large to hold
    throw SceneError(path + ": not valid JSON: " + e.what());
  }
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    throw SceneError(path + ": expected {\"scenes\": [names in build order]}");
  for (const Json& n : j["scenes"]) {
    if (!n.is_string()) throw SceneError(path + ": scene names must be strings");
    build_.push_back(n.get<std::string>());
  }
}

// The reference is to the member itself, so its contents change when the list is read again after
// setFolder.
const std::vector<std::string>& Scenes::buildList() const {
  loadBuildList();
  return build_;
}

// If a name is listed twice, the first position is returned.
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

// `path` is not opened here; it labels error messages and sets the folder in which includes are
// looked up.
std::shared_ptr<SceneDoc> Scenes::parseText(const std::string& text, const std::string& name, const std::string& path) {
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::exception& e) {  // a syntax error, or a number too large to hold
    throw SceneError(path + ": not valid JSON: " + e.what());
  }
  return Parser(path).run(j, name);
}

std::shared_ptr<SceneDoc> Scenes::parseFile(const std::string& path, const std::string& name) {
  return parseText(readFile(path), name, path);
}

// Documents are shared, so one dropped from the cache lives on while something still holds it. A
// failed parse is not cached, so the file is read again at the next attempt.
std::shared_ptr<const SceneDoc> Scenes::doc(std::string_view name) {
  auto it = cache_.find(name);
  if (it != cache_.end()) return it->second;
  if (indexOf(name) < 0) throw SceneError("Scene '" + std::string(name) + "' is not in the build list");
  auto d = parseFile(folder_ + "/" + std::string(name) + ".json", std::string(name));
  cache_.emplace(std::string(name), d);
  return d;
}

// Adds the objects to whatever is already there: nothing is unloaded, and the active scene name
// and onActivated are left alone.
void Scenes::instantiate(const std::shared_ptr<const SceneDoc>& d) {
  buildFromDescs(rt_, d, rootDescs(*d), nullptr, nullptr, nullptr);
}

void Scenes::loadNow(std::string_view name) {
  auto d = doc(name);
  // The new scene is built before the old one goes, so that a reference or handler that only
  // fails while building leaves the running scene as it was.
  const std::vector<SceneObject*> roots = buildDetached(rt_, d, rootDescs(*d));
  // Cleared before insertRoots runs the creation hooks, so a load requested from such a hook is
  // kept for a later endFrame.
  pending_.reset();
  rt_.unloadScene();
  // Name and index are set before the roots go in, so creation hooks already see the new scene as
  // the active one. onActivated follows after those hooks.
  activeName_ = std::string(name);
  activeIndex_ = indexOf(name);
  insertRoots(rt_, roots, nullptr, nullptr, nullptr);
  if (onActivated) onActivated(activeName_, activeIndex_);
}

// Parses the scene at once, so the caller learns of a broken file now and endFrame normally finds
// the document in the cache. There is only one pending slot, so the latest request replaces an
// earlier one.
bool Scenes::request(std::string_view name, std::shared_ptr<LoadOperation> op) {
  try {
    doc(name);
  } catch (const SceneError& e) {
    Log::error(e.what());
    if (op) {
      // The operation ends here without ever becoming pending, so a routine waiting on it is
      // released.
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

// The returned operation is never null. If the request was refused, it is already done and failed.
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

// A null operation counts as done, so waiting on one does not block forever.
WaitAwaiter waitLoaded(std::shared_ptr<LoadOperation> op) {
  // The condition is made here, outside any routine, so it is safe from the compiler fault
  // described beside waitUntil.
  return waitUntil([op = std::move(op)] { return !op || op->done(); });
}

// An asynchronous request made in frame 10 is skipped at the end of frame 10 (10 <= 10) and
// carried out at the end of frame 11. A plain load has no operation and runs at the first call.
void Scenes::endFrame() {
  if (!pending_) return;
  // An asynchronous load takes effect one full frame after its request.
  if (pending_->op && rt_.time().frame <= pending_->requestFrame) return;
  // Moved to a local first, because loadNow clears pending_ while still using the name as a view;
  // passing pending_->name would leave that view dangling.
  Pending p = std::move(*pending_);
  pending_.reset();
  try {
    loadNow(p.name);
  } catch (const SceneError& e) {
    Log::error(e.what());
    if (p.op) p.op->failed_ = true;
  }
  // Set after success and after a SceneError alike, so waiting routines go on in both cases and
  // can ask failed().
  if (p.op) p.op->done_ = true;
}

}  // namespace sky
