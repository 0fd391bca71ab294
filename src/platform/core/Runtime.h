#pragma once
// The runtime: owns the scene objects, runs the frame loop, routines, delayed calls,
// destruction, lookups and scene loading.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Task.h"

namespace sky {

class Scenes;
class Device;
struct RuntimeAccess;

// The clocks of one frame. Game time follows the time scale; real time does not.
struct Time {
  double gameTime = 0;  // game seconds at the start of this frame
  float gameDelta = 0;  // game seconds this frame lasts (real delta x time scale)
  double realTime = 0;  // real seconds at the start of this frame
  float realDelta = 0;  // real seconds this frame lasts
  float timeScale = 1;
  // A facility holds the game this frame (a full-screen advert is up): no game time passes,
  // whatever the time scale, and the scale the scripts set is kept for when the hold ends.
  bool held = false;
  unsigned long long frame = 0;  // frames run so far
  static constexpr float kFixedStep = 0.02f;
};

// A facility that takes part in the frame (physics, input, audio, ads, UI...).
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  // Before the first-frame steps of the frame.
  virtual void frameBegin() {}
  // One fixed step of game time (physics).
  virtual void fixedStep(float dt) {}
  // After late steps, before destruction.
  virtual void frameEnd() {}
  // Whether the game stands still this frame: asked at the frame's start, before frameBegin.
  virtual bool holdsGame() const { return false; }
  // A scene has been loaded and its objects shown, before its first frame: set-up work that
  // would otherwise fall on that frame belongs here (the load runs behind the loading screen).
  virtual void sceneLoaded() {}
};

struct RuntimeOptions {
  bool headless = true;
  std::string scenesDir;  // empty = default search
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of this process (the one most recently constructed).
  static Runtime& current();
  static Runtime* currentOrNull();
  const RuntimeOptions& options() const { return options_; }

  // ---- objects ----
  // A new, active root object (or child of `parent`), live at once.
  SceneObject* create(std::string name, SceneObject* parent = nullptr);
  // Destroys the object (and its children) at the end of the frame, or after `delay` game seconds.
  void destroy(SceneObject* o, float delay = 0);
  // Removes one component at the end of the frame.
  void destroy(Component* c);
  // A copy of a template at a position and rotation.
  SceneObject* spawn(const TemplateRef& t, const Vec3& position, const Quat& rotation, SceneObject* parent = nullptr);
  SceneObject* spawn(const TemplateRef& t);

  // ---- lookups (active objects only) ----
  SceneObject* find(std::string_view name) const;
  SceneObject* findWithTag(std::string_view tag) const;
  void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
  int countWithTag(std::string_view tag) const;
  template <class T>
  T* findFirst() const;
  template <class T>
  std::vector<T*> findAll() const;
  // Every live component of the type family (active or not).
  void collect(const TypeInfo& type, std::vector<Component*>& out, bool activeOnly) const;
  std::size_t objectCount() const { return liveObjects_; }

  // ---- time ----
  const Time& time() const { return time_; }
  void setTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }

  // ---- frame ----
  // Runs one frame that lasts `realDelta` real seconds.
  void frame(float realDelta);
  // The number of the frame being run, or of the last one between frames.
  long long currentFrame() const { return static_cast<long long>(time_.frame) - (inFrame_ ? 0 : 1); }

  // ---- facilities ----
  Scenes& scenes() { return *scenes_; }
  Device& device() { return *device_; }
  template <class S>
  S* system() const {
    auto it = systems_.find(std::type_index(typeid(S)));
    return it == systems_.end() ? nullptr : static_cast<S*>(it->second);
  }
  template <class S>
  S& addSystem(std::unique_ptr<S> s) {
    S& ref = *s;
    systems_[std::type_index(typeid(S))] = s.get();
    systemOrder_.push_back(std::move(s));
    return ref;
  }
  // Scene loading calls this once a scene's objects are in place (see Subsystem::sceneLoaded).
  void notifySceneLoaded() {
    for (auto& s : systemOrder_) s->sceneLoaded();
  }
  // Facilities register themselves here once per process; each new runtime makes one of each.
  using SystemFactory = std::function<void(Runtime&)>;
  static bool registerSystem(SystemFactory f);

  // ---- used by components and scene loading ----
  // Starts a routine; its id stops it on its own (0 when it finished or could not start).
  RoutineId startRoutine(Component& owner, Task task);
  void stopRoutine(RoutineId id);
  void stopRoutines(const Component& owner);
  bool isRoutineRunning(RoutineId id) const;
  void callLater(Component& owner, std::string_view op, float seconds);
  void cancelCalls(const Component& owner, std::string_view op);
  bool isCallPending(const Component& owner, std::string_view op) const;
  // Inserts an object tree built off-line (scene load, spawn) and runs its hooks.
  void insertTree(SceneObject* root, SceneObject* parent);
  std::unique_ptr<SceneObject> makeObject(std::string name);
  Component* attach(SceneObject& o, const TypeInfo& type);
  // Destroys every root that does not survive loads, now (scene unload).
  void unloadScene();
  // Runs pending destruction now (end of frame; also used by tests). While the frame walks its
  // lists it waits for the end of the frame.
  void flushDestroyed();
  // Frees a tree built off-line that never entered the scene (a spawn or load that failed): no
  // hooks ran on it, so none run now, and nothing else is touched.
  void discardDetached(SceneObject* root);

  SceneObject* resolve(detail::SlotId id) const;
  Component* resolveComponent(detail::SlotId id) const;

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;
  friend struct RuntimeAccess;
  struct ObjSlot {
    std::unique_ptr<SceneObject> object;
    std::uint64_t serial = 0;
  };
  struct CompSlot {
    Component* component = nullptr;
    std::uint64_t serial = 0;
  };
  struct Routine {
    Ref<Component> owner;
    Task::Handle handle;
    RoutineId id = 0;
    bool dead = false;
  };
  struct DelayedCall {
    Ref<Component> owner;
    std::string op;
    double due;
    bool dead = false;
  };
  struct DelayedDestroy {
    ObjectRef target;
    double due;
  };
  // Held while something walks a list that destruction would change (see flushDestroyed).
  struct Walking {
    explicit Walking(Runtime& rt) : rt_(rt) { ++rt_.walking_; }
    ~Walking() { --rt_.walking_; }
    Walking(const Walking&) = delete;
    Walking& operator=(const Walking&) = delete;
    Runtime& rt_;
  };
  struct StrHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using TagIndex = std::unordered_map<std::string, std::vector<SceneObject*>, StrHash, std::equal_to<>>;

  void adopt(std::unique_ptr<SceneObject> o);
  void registerComponent(Component* c);
  void propagateActive(SceneObject& o, bool parentActive);
  void showComponent(Component& c);
  void hideComponent(Component& c);
  void tagChanged(SceneObject& o, const std::string& oldTag);
  void indexTag(SceneObject& o);
  void unindexTag(SceneObject& o);
  void killOwnedBy(const SceneObject& o);
  void runStarts();
  void runRoutines();
  void runDelayedCalls();
  bool waitDone(const Wait& w) const;
  bool resumeRoutine(Routine& r);
  void destroyTree(SceneObject& o, std::vector<SceneObject*>& doomed);
  void runDestroyHooks(std::vector<SceneObject*>& doomed, bool& singleComponents);
  void unregisterComponent(Component& c);
  void freeObjects(const std::vector<SceneObject*>& doomed);
  void unlinkFromParents(const std::vector<SceneObject*>& doomed);
  void removeSingleComponents();
  void compactLists();
  template <class Fn>
  void walkList(std::vector<Component*>& list, Fn fn);
  SceneObject* nameSpawn(const TemplateRef& t, SceneObject* o);

  RuntimeOptions options_;
  Time time_;
  double fixedAccumulator_ = 0;
  bool inFrame_ = false;
  int walking_ = 0;  // >0 while the frame walks its lists: destruction waits for the end of the frame
  RoutineId lastRoutineId_ = 0;
  std::vector<ObjSlot> objects_;
  std::vector<std::uint32_t> freeObjects_;
  std::vector<CompSlot> components_;
  std::vector<std::uint32_t> freeComponents_;
  std::size_t liveObjects_ = 0;
  std::vector<SceneObject*> roots_;
  TagIndex tags_;
  std::unordered_map<const TypeInfo*, std::vector<Component*>> byType_;
  std::vector<Component*> stepList_, lateList_, fixedList_, startQueue_;
  bool listsDirty_ = false;
  std::vector<Routine> routines_;
  std::vector<DelayedCall> calls_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<SceneObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  std::unordered_map<std::string, int> spawnNumbers_;  // copies spawned so far, by template
  std::unique_ptr<Scenes> scenes_;
  std::unique_ptr<Device> device_;
  std::unordered_map<std::type_index, Subsystem*> systems_;
  std::vector<std::unique_ptr<Subsystem>> systemOrder_;
  Runtime* previous_ = nullptr;
};

// Shorthand for the process's runtime.
inline Runtime& rt() { return Runtime::current(); }

template <class T>
T* Runtime::findFirst() const {
  const TypeInfo& t = TypeInfo::of<T>();
  for (const TypeInfo* f : t.family()) {
    auto it = byType_.find(f);
    if (it == byType_.end()) continue;
    for (Component* c : it->second)
      if (!c->destroyed_ && c->object().activeInScene()) return static_cast<T*>(c);
  }
  return nullptr;
}

template <class T>
std::vector<T*> Runtime::findAll() const {
  std::vector<Component*> found;
  collect(TypeInfo::of<T>(), found, true);
  std::vector<T*> out;
  out.reserve(found.size());
  for (Component* c : found) out.push_back(static_cast<T*>(c));
  return out;
}

}  // namespace sky
