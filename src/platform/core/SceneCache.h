#pragma once
// Parsed scenes kept on disk in a compact binary form, so that loading a big scene skips the JSON
// parse and the checks (nine tenths of a load). The JSON files stay the source: an entry is keyed
// by the exact content of the scene file and of the files it includes, and by the build of the
// game that wrote it, so any edit (or a new build) misses and the file is parsed anew.
// A damaged or foreign entry is ignored and replaced. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sky {

class SceneDoc;

namespace SceneCache {

// The folder the entries live in: SKYHUNT_CACHE_DIR, else $XDG_CACHE_HOME/skyhunt/scenes, else
// ~/.cache/skyhunt/scenes. An empty folder turns the cache off.
const std::string& folder();
void setFolder(std::string folder);

// The parsed scene of `text` (the content of the scene file at `path`): from the cache when it
// holds an entry for this very content, else from `parse` (which may throw SceneError), whose
// result is then stored.
std::shared_ptr<SceneDoc> load(const std::string& path, const std::string& text, const std::string& name,
                               const std::function<std::shared_ptr<SceneDoc>()>& parse);

// The binary form of a parsed scene and back; decode gives null for bytes that do not hold one.
std::string encode(const SceneDoc& doc);
std::shared_ptr<SceneDoc> decode(std::string_view bytes);

// Loads answered from the cache and loads that had to parse, since the start (for tests and benches).
struct Counts {
  int hits = 0;
  int misses = 0;
};
Counts counts();

}  // namespace SceneCache
}  // namespace sky
