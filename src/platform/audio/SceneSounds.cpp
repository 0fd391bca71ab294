/*
 * Gathers the names of the sounds a scene may need and has the library synthesise them in one
 * batch. Live audio sources give their clips directly. The strings in the scene's objects and
 * templates, set or default, are also taken as possible names, without asking which fields mean
 * sounds. The library skips strings it does not know, so an unrelated string costs little more
 * than a lookup.
 */
#include "platform/audio/SceneSounds.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"

namespace sky {

namespace {

// Every string written in a field's shown value ("a", ["a", "b"]).
void quotedStrings(const std::string& shown, std::set<std::string>& out) {
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != '"') continue;
    std::string s;
    for (++i; i < shown.size() && shown[i] != '"'; ++i) {
      // The backslash is dropped and the character after it kept, so an escaped quote does not end
      // the string.
      if (shown[i] == '\\' && i + 1 < shown.size()) ++i;
      s += shown[i];
    }
    out.insert(std::move(s));
  }
}

// The strings a type's fields hold by default (a field the scene does not set keeps its default).
const std::set<std::string>& defaultStrings(const TypeInfo& type) {
  static std::map<const TypeInfo*, std::set<std::string>> known;
  auto [it, fresh] = known.try_emplace(&type);
  // A type that cannot be created keeps its empty set, and later calls return that at once.
  if (!fresh || !type.create) return it->second;
  const std::unique_ptr<Component> sample = type.create();
  // Walks up the base types too, since inherited fields have defaults of their own.
  for (const TypeInfo* t = &type; t; t = t->base)
    for (const FieldInfo& f : t->fields) {
      std::string shown;
      if (f.show && f.show(*sample, shown)) quotedStrings(shown, it->second);
    }
  return it->second;
}

void jsonStrings(const Json& j, std::set<std::string>& out) {
  if (j.is_string()) {
    out.insert(j.get<std::string>());
  } else if (j.is_array() || j.is_object()) {
    // For an object this visits the values; its keys are not collected.
    for (const Json& v : j) jsonStrings(v, out);
  }
}

void descStrings(const ObjectDesc& d, std::set<std::string>& out) {
  for (const ComponentDesc& c : d.components) {
    if (!c.type) continue;
    jsonStrings(c.fields, out);
    const std::set<std::string>& defaults = defaultStrings(*c.type);
    out.insert(defaults.begin(), defaults.end());
  }
  for (const ObjectDesc& child : d.children) descStrings(child, out);
}

}  // namespace

int makeSceneSounds(Runtime& rt, const SceneDoc& doc) {
  SoundLibrary& library = SoundLibrary::instance();
  std::vector<std::string> due;
  std::vector<Component*> sources;
  rt.collect(TypeInfo::of<AudioSource>(), sources, false);
  for (Component* c : sources) due.push_back(static_cast<AudioSource*>(c)->clip);
  std::set<std::string> named;
  for (const ObjectDesc& d : doc.objects) descStrings(d, named);
  for (const auto& [name, d] : doc.templates) descStrings(d, named);
  for (const std::string& name : named)
    if (!library.isLoop(name)) due.push_back(name);
  return library.make(due);
}

}  // namespace sky
