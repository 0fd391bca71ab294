#pragma once
// Scene files, the build list and scene loading (at once or asynchronously).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/Task.h"

namespace sky {

class Runtime;

// A broken scene file; the message names the file, the object and the field.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ComponentDesc {
  const TypeInfo* type = nullptr;
  bool enabled = true;
  Json fields = Json::object();
};

// One object of a scene file (templates already expanded).
struct ObjectDesc {
  std::string id;
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vec3 position{0};
  Vec3 rotation{0};  // Euler degrees
  Vec3 scale{1};
  bool scope = false;  // a template instance: ids inside resolve here first
  std::vector<ComponentDesc> components;
  std::vector<ObjectDesc> children;
};

// A parsed scene file.
class SceneDoc {
 public:
  std::string name;
  std::string path;
  std::vector<ObjectDesc> objects;
  std::map<std::string, ObjectDesc, std::less<>> templates;
};

// An asynchronous load, polled once per frame.
class LoadOperation {
 public:
  bool done() const { return done_; }
  bool failed() const { return failed_; }
  float progress() const { return done_ ? 1.0f : 0.9f; }

 private:
  friend class Scenes;
  bool done_ = false;
  bool failed_ = false;
};

// Waits, checking once per frame, until an asynchronous load is done (or failed).
WaitAwaiter waitLoaded(std::shared_ptr<LoadOperation> op);

class Scenes {
 public:
  explicit Scenes(Runtime& rt);

  // Folder of the scene files ("build.json" lists them in build order).
  const std::string& folder() const { return folder_; }
  void setFolder(std::string folder);
  const std::vector<std::string>& buildList() const;
  int indexOf(std::string_view name) const;  // -1 when not in the build list

  // Parses (and caches) a scene of the build list; throws SceneError.
  std::shared_ptr<const SceneDoc> doc(std::string_view name);
  // Parses a scene file from a path (not cached); throws SceneError.
  static std::shared_ptr<SceneDoc> parseFile(const std::string& path, const std::string& name);
  static std::shared_ptr<SceneDoc> parseText(const std::string& text, const std::string& name,
                                             const std::string& path = "<memory>");

  // Loads at once: the switch happens at the end of this frame. False (and a logged
  // error) for an unknown scene or a broken file.
  bool load(std::string_view name);
  bool load(int buildIndex);
  // Loads asynchronously; the operation reports done on a later frame.
  std::shared_ptr<LoadOperation> loadAsync(std::string_view name);
  std::shared_ptr<LoadOperation> loadAsync(int buildIndex);
  // Replaces the scene right now (start-up, tests); throws SceneError.
  void loadNow(std::string_view name);
  // Instantiates a parsed document into the runtime (objects become live).
  void instantiate(const std::shared_ptr<const SceneDoc>& doc);

  const std::string& activeName() const { return activeName_; }
  int activeIndex() const { return activeIndex_; }
  // Called each time a scene becomes active: name, build index.
  std::function<void(const std::string&, int)> onActivated;

  // Runs a load that is due (the runtime calls it at the end of each frame).
  void endFrame();
  bool loadPending() const { return pending_.has_value(); }

 private:
  struct Pending {
    std::string name;
    std::shared_ptr<LoadOperation> op;
    unsigned long long requestFrame = 0;
  };
  std::optional<std::string> nameOf(int buildIndex) const;
  bool request(std::string_view name, std::shared_ptr<LoadOperation> op);
  void loadBuildList() const;

  Runtime& rt_;
  std::string folder_;
  mutable std::vector<std::string> build_;
  mutable bool buildLoaded_ = false;
  std::map<std::string, std::shared_ptr<const SceneDoc>, std::less<>> cache_;
  std::optional<Pending> pending_;
  std::string activeName_;
  int activeIndex_ = -1;
};

// Builds live objects from object descriptions (scene loads and template spawns).
std::vector<SceneObject*> buildFromDescs(Runtime& rt, const std::shared_ptr<const SceneDoc>& doc,
                                         const std::vector<const ObjectDesc*>& descs, SceneObject* parent,
                                         const Vec3* position, const Quat* rotation);
SceneObject* buildFromDesc(Runtime& rt, const std::shared_ptr<const SceneDoc>& doc, const ObjectDesc& desc,
                           SceneObject* parent, const Vec3* position, const Quat* rotation);

}  // namespace sky
