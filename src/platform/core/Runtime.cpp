/*
 * Keeps the objects and components of a running game: gives them slots, switches them on and off,
 * steps them frame by frame and frees them. An object enters through adopt, which assigns slots
 * and serials; propagateActive then runs the creation and showing hooks, and showing a component
 * queues its first-frame hook. A frame runs start hooks, fixed steps, steps, routines, delayed
 * calls and late steps, in that order. destroy only marks and queues; flushDestroyed later runs
 * the destruction hooks, clears the lists that point at the dead, and frees memory last. Handles
 * resolve through the current runtime by slot index and serial, so a stale one reads as null.
 */
#include "platform/core/Runtime.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <exception>

#include "platform/core/Scenes.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"

namespace sky {
struct RuntimeAccess {
  static void adopt(Runtime& rt, std::unique_ptr<SceneObject> o);
};
}  // namespace sky

namespace sky {
namespace {

// The runtime that handles resolve through. The constructor saves the former value and the
// destructor puts it back, so runtimes nest.
Runtime* gCurrent = nullptr;
// Objects and components draw from this one counter. It is incremented before use, so a slot in
// use never holds 0, the serial that freeObjects writes.
std::uint64_t gSerial = 0;  // never reused in the process, so stale handles stay stale

// A function-local static is built on first use, so factories registered by static initialisers in
// other files find the list ready whatever the initialisation order.
std::vector<Runtime::SystemFactory>& systemFactories() {
  static std::vector<Runtime::SystemFactory> f;
  return f;
}

// Slack for clocks summed from frame deltas, which can land a hair short: at 0.9999999995 a
// deadline of 1.0 counts as reached.
constexpr double kTimeEpsilon = 1e-9;

}  // namespace

// ---------------------------------------------------------------- handles

namespace detail {
// Without a current runtime a handle reads as null instead of failing.
SceneObject* resolveObject(SlotId id) { return gCurrent ? gCurrent->resolve(id) : nullptr; }
Component* resolveComponent(SlotId id) { return gCurrent ? gCurrent->resolveComponent(id) : nullptr; }
SlotId objectSlot(const SceneObject* o) { return o->slot_; }
SlotId componentSlot(const Component* c) { return c->slot_; }
}  // namespace detail

// The serial tells apart successive users of one slot: if slot 5 held serial 12 and now holds 40,
// a handle {5, 12} gives null. Dying objects give null too, though their memory remains until the
// flush.
SceneObject* Runtime::resolve(detail::SlotId id) const {
  if (id.index >= objects_.size()) return nullptr;
  const ObjSlot& s = objects_[id.index];
  if (s.serial != id.serial || !s.object || s.object->dying_) return nullptr;
  return s.object.get();
}

// Checks the owning object's dying flag as well, so component handles go empty together with the
// object, before destroyTree has set destroyed_ on the component itself.
Component* Runtime::resolveComponent(detail::SlotId id) const {
  if (id.index >= components_.size()) return nullptr;
  const CompSlot& s = components_[id.index];
  if (s.serial != id.serial || !s.component || s.component->destroyed_ || s.component->object_->dying_) return nullptr;
  return s.component;
}

// ---------------------------------------------------------------- runtime

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
  // Set before the device, scenes and systems are built, so a system factory that calls current()
  // gets this runtime.
  previous_ = gCurrent;
  gCurrent = this;
  device_ = std::make_unique<Device>();
  scenes_ = std::make_unique<Scenes>(*this);
  for (auto& f : systemFactories()) f(*this);
}

Runtime::~Runtime() {
  // Tear down every object (survivors too), running their destruction hooks. A copy of the
  // roots: hiding hooks may still create objects.
  for (SceneObject* r : std::vector<SceneObject*>(roots_)) destroy(r);
  flushDestroyed();
  // A coroutine handle does not free its frame by itself, so the routines left after the flush are
  // destroyed by hand.
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  // Systems go after the objects, because the hiding and destruction hooks run above may still use
  // them.
  systemOrder_.clear();
  systems_.clear();
  if (gCurrent == this) gCurrent = previous_;
}

// Returns a reference, so there is no way to report absence and it aborts instead. Code that may
// run without a runtime uses currentOrNull.
Runtime& Runtime::current() {
  if (!gCurrent) {
    Log::error("No runtime is running");
    std::abort();
  }
  return *gCurrent;
}

Runtime* Runtime::currentOrNull() { return gCurrent; }

// Returns true so that a static variable can be initialised with the call. The constructor reads
// the list once, so a factory added later takes effect only in runtimes built after it.
bool Runtime::registerSystem(SystemFactory f) {
  systemFactories().push_back(std::move(f));
  return true;
}

// The object is detached: it has no slot and is in no tag list until adopt takes it.
std::unique_ptr<SceneObject> Runtime::makeObject(std::string name) {
  auto o = std::make_unique<SceneObject>();
  o->name_ = std::move(name);
  return o;
}

// Wires the component to its object and type but gives it no slot, no place in the hook lists and
// no hook call; registerComponent and propagateActive do that. Gives null for a type without a
// create function, such as an abstract base.
Component* Runtime::attach(SceneObject& o, const TypeInfo& type) {
  if (!type.create) {
    Log::error("Cannot add component " + type.name + ": it is not a concrete registered type");
    return nullptr;
  }
  std::unique_ptr<Component> c = type.create();
  c->object_ = &o;
  c->type_ = &type;
  Component* raw = c.get();
  o.components_.push_back(std::move(c));
  return raw;
}

// Gives the component a slot, reusing the most recently freed one first, and files it under its
// exact type. Lookups by base type go through family() in collect. The stored list position lets
// unregisterComponent remove it without a search.
void Runtime::registerComponent(Component* c) {
  std::uint32_t index;
  if (!freeComponents_.empty()) {
    index = freeComponents_.back();
    freeComponents_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(components_.size());
    components_.emplace_back();
  }
  components_[index] = {c, ++gSerial};
  c->slot_ = {index, components_[index].serial};
  auto& list = byType_[c->type_];
  c->typeIndexPos_ = static_cast<std::uint32_t>(list.size());
  list.push_back(c);
  // Only types that override a hook enter its list, so the others cost nothing in the frame walks.
  if (c->type_->hasStep) stepList_.push_back(c);
  if (c->type_->hasLateStep) lateList_.push_back(c);
  if (c->type_->hasFixedStep) fixedList_.push_back(c);
}

// Takes ownership and makes the object and its components reachable by handle. No hook runs here;
// the caller links the object into the hierarchy and then activates it. The tag list also holds
// inactive objects, which is why tag lookups test activeInScene.
void Runtime::adopt(std::unique_ptr<SceneObject> o) {
  std::uint32_t index;
  if (!freeObjects_.empty()) {
    index = freeObjects_.back();
    freeObjects_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(objects_.size());
    objects_.emplace_back();
  }
  SceneObject* raw = o.get();
  objects_[index].object = std::move(o);
  objects_[index].serial = ++gSerial;
  raw->slot_ = {index, objects_[index].serial};
  raw->live_ = true;
  ++liveObjects_;
  indexTag(*raw);
  for (auto& c : raw->components_) registerComponent(c.get());
}

void RuntimeAccess::adopt(Runtime& rt, std::unique_ptr<SceneObject> o) { rt.adopt(std::move(o)); }

SceneObject* Runtime::create(std::string name, SceneObject* parent) {
  auto o = makeObject(std::move(name));
  SceneObject* raw = o.get();
  adopt(std::move(o));
  if (parent) {
    raw->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&raw->transform_);
  } else {
    roots_.push_back(raw);
  }
  // Linking comes first so that the object already knows its parent when it is activated. A root
  // counts as having an active parent.
  propagateActive(*raw, parent ? parent->activeInScene() : true);
  return raw;
}

// For a tree whose objects are already adopted: only the root is linked here. Activation follows
// the linking, so creation hooks can already reach the parent.
void Runtime::insertTree(SceneObject* root, SceneObject* parent) {
  if (parent) {
    root->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&root->transform_);
  } else {
    roots_.push_back(root);
  }
  propagateActive(*root, parent ? parent->activeInScene() : true);
}

// Activation: creation hooks on first activation, then shown; hidden on deactivation.
void Runtime::propagateActive(SceneObject& o, bool parentActive) {
  // An object is on only if its own flag and its parent's state are both on: with its own flag set
  // under an inactive parent, `now` is false.
  const bool now = parentActive && o.ownActive_ && !o.dying_;
  const bool was = o.activeInScene_;
  // Stored before the hooks run, so they see the new state and a nested call for the same object
  // finds no change to act on twice.
  o.activeInScene_ = now;
  if (now && !was) {
    // Index-based loops: hooks may add components.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
      Component* c = o.components_[i].get();
      if (c->destroyed_) continue;
      if (!c->created_) {
        // Set before the hook, so a nested activation cannot run onCreate a second time.
        c->created_ = true;
        c->onCreate();
        if (!o.activeInScene_ || o.dying_) return;  // the hook switched off or destroyed its own object
      }
      // enabled_ is read after onCreate: a component that disables itself there is not shown, and
      // one already shown by then is skipped by showComponent.
      if (c->enabled_ && !c->destroyed_) showComponent(*c);
      // Checked after each onShow too. Going on would show the remaining components on an object
      // that has just been switched off.
      if (!o.activeInScene_ || o.dying_) return;
    }
  } else if (!now && was) {
    // Index-based: hiding hooks may add components.
    for (std::size_t i = 0; i < o.components_.size(); ++i)
      if (o.components_[i]->shown_) hideComponent(*o.components_[i]);
    // Deactivation ends the routines for good; they do not go on when the object is activated
    // again. Disabling just one component leaves its routines running.
    killOwnedBy(o);
  }
  for (std::size_t i = 0; i < o.transform_.children_.size(); ++i)
    propagateActive(o.transform_.children_[i]->object(), o.activeInScene_);
}

void Runtime::showComponent(Component& c) {
  if (c.shown_) return;
  c.shown_ = true;
  // startQueued_ keeps a component that is switched off and on within one frame from entering the
  // queue twice. Once started_ is set, later showings run onShow alone.
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
  c.onShow();
}

void Runtime::hideComponent(Component& c) {
  if (!c.shown_) return;
  // Cleared before the hook, so a hiding hook that leads back here returns at once.
  c.shown_ = false;
  c.onHide();
}

// Only marks the routines. The caller may itself be running inside one of them, and destroying a
// coroutine that is not suspended is undefined behaviour. Covers the components of this object
// alone; callers walk the children.
void Runtime::killOwnedBy(const SceneObject& o) {
  for (auto& r : routines_) {
    if (r.dead) continue;
    const Component* c = r.owner.get();
    if (!c || &c->object() == &o) r.dead = true;
  }
}

void Runtime::indexTag(SceneObject& o) {
  auto& list = tags_[o.tag_];
  o.tagIndexPos_ = static_cast<std::uint32_t>(list.size());
  list.push_back(&o);
}

// Removes by moving the last entry into the gap: taking A from [A, B, C] leaves [C, B]. This needs
// no search, but the list does not keep its order, so findWithTag does not promise the oldest
// object.
void Runtime::unindexTag(SceneObject& o) {
  auto it = tags_.find(o.tag_);
  if (it == tags_.end()) return;
  auto& list = it->second;
  const std::uint32_t pos = o.tagIndexPos_;
  if (pos < list.size() && list[pos] == &o) {
    list[pos] = list.back();
    list[pos]->tagIndexPos_ = pos;
    list.pop_back();
  }
}

// Called once o already carries its new tag. The old one is put back briefly because unindexTag
// picks the list by o.tag_. `oldTag` must be a separate string, not a reference to o.tag_, which
// is moved from here.
void Runtime::tagChanged(SceneObject& o, const std::string& oldTag) {
  std::string now = std::move(o.tag_);
  o.tag_ = oldTag;
  unindexTag(o);
  o.tag_ = std::move(now);
  indexTag(o);
}

// ---------------------------------------------------------------- destruction

void Runtime::destroy(SceneObject* o, float delay) {
  if (!o || o->dying_) return;
  // The delay counts game time, so it stretches while the game is held or slowed. The entry holds
  // a handle: if the object goes earlier, the entry is simply dropped.
  if (delay > 0) {
    delayedDestroys_.push_back({ObjectRef(o), time_.gameTime + delay});
    return;
  }
  if (!o->live_) return;
  // From now on the object gets no hooks and its handles read empty.
  std::vector<SceneObject*> stack{o};
  while (!stack.empty()) {
    SceneObject* s = stack.back();
    stack.pop_back();
    // Hiding hooks run before dying_ is set, so they can still use handles to their own object.
    // The children are gathered afterwards, which includes one that a hook has just added.
    for (std::size_t i = 0; i < s->components_.size(); ++i)
      if (s->components_[i]->shown_) hideComponent(*s->components_[i]);
    killOwnedBy(*s);
    s->dying_ = true;
    for (Transform* ch : s->transform_.children_) stack.push_back(&ch->object());
  }
  // Only the top object is queued; destroyTree reaches the rest through it.
  pendingDestroy_.push_back(o);
}

// Hides and queues the component. Its handle keeps resolving until runDestroyHooks sets
// destroyed_, and a second call before that only adds an entry that is skipped there.
void Runtime::destroy(Component* c) {
  if (!c || c->destroyed_) return;
  if (c->shown_) hideComponent(*c);
  const Ref<Component> owner(c);
  for (auto& r : routines_)
    if (r.owner == owner) r.dead = true;
  pendingComponentDestroy_.push_back(c);
}

// Works bottom-up: for A with child B, B's destruction hooks run first and `doomed` becomes [B,
// A].
void Runtime::destroyTree(SceneObject& o, std::vector<SceneObject*>& doomed) {
  o.doomed_ = true;
  // Index-based: a destruction hook may still add a child, which then goes with its parent.
  // A child destroyed on its own earlier in the frame is met again under its parent: once only.
  for (std::size_t i = 0; i < o.transform_.children_.size(); ++i) {
    SceneObject& child = o.transform_.children_[i]->object();
    if (!child.doomed_) destroyTree(child, doomed);
  }
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    // onDestroy pairs with onCreate: a component that was never activated gets neither.
    if (c->created_) c->onDestroy();
  }
  doomed.push_back(&o);
}

// Destruction hooks, until no hook asks for more; objects marked twice go once.
void Runtime::runDestroyHooks(std::vector<SceneObject*>& doomed, bool& singleComponents) {
  // Each round moves the queues into locals, because the hooks may queue more while the loop runs.
  // Those are taken in the next round.
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (Component* c : comps) {
      if (c->destroyed_) continue;
      c->destroyed_ = true;
      if (c->created_) c->onDestroy();
      // Lets flushDestroyed carry on when only components, and no whole objects, went away.
      listsDirty_ = true;
      singleComponents = true;
    }
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (SceneObject* o : objs)
      if (!o->doomed_) destroyTree(*o, doomed);
  }
}

void Runtime::flushDestroyed() {
  if (walking_ > 0) return;  // the end of the frame frees it
  std::vector<SceneObject*> doomed;
  bool singleComponents = false;
  runDestroyHooks(doomed, singleComponents);
  if (doomed.empty() && !listsDirty_) return;

  // Drop routines and delayed calls of what goes away, then unlink and free.
  for (auto& r : routines_)
    if (!r.owner) r.dead = true;
  // destroyed_ and dying_ are set by now, so handles to the departed owners read empty and mark
  // their calls.
  for (auto& d : calls_)
    if (!d.owner) d.dead = true;
  // Must come before the freeing below, since it reads destroyed_ through the listed pointers.
  // Routine frames are destroyed here as well, while the objects their locals may refer to still
  // exist.
  compactLists();
  for (SceneObject* o : doomed) {
    for (auto& c : o->components_) unregisterComponent(*c);
    unindexTag(*o);
  }
  // Also needs the doomed objects in memory: it reads their parent links and flags.
  unlinkFromParents(doomed);
  roots_.erase(std::remove_if(roots_.begin(), roots_.end(), [](SceneObject* r) { return r->dying_; }), roots_.end());
  freeObjects(doomed);
  if (singleComponents) removeSingleComponents();
}

// Takes a component out of the type index and frees its handle slot.
void Runtime::unregisterComponent(Component& c) {
  auto& list = byType_[c.type_];
  const std::uint32_t pos = c.typeIndexPos_;
  if (pos < list.size() && list[pos] == &c) {
    list[pos] = list.back();
    list[pos]->typeIndexPos_ = pos;
    list.pop_back();
  }
  if (c.slot_.serial && components_[c.slot_.index].component == &c) {
    components_[c.slot_.index] = {};
    freeComponents_.push_back(c.slot_.index);
  }
}

// Each parent that stays loses its doomed children in one pass, however many there are.
void Runtime::unlinkFromParents(const std::vector<SceneObject*>& doomed) {
  std::vector<Transform*> parents;
  for (SceneObject* o : doomed) {
    Transform* p = o->transform_.parent_;
    // A parent that goes away too needs no tidying.
    if (!p || p->owner_->dying_ || p->owner_->doomed_) continue;
    // Cheap filter for siblings that follow one another; the sort and unique below catch the other
    // repeats. With 500 doomed children of one parent in a row, the list gets one entry and the
    // parent one pass instead of 500 erasures.
    if (parents.empty() || parents.back() != p) parents.push_back(p);
  }
  std::sort(parents.begin(), parents.end());
  parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
  for (Transform* p : parents) {
    auto& ch = p->children_;
    ch.erase(std::remove_if(ch.begin(), ch.end(), [](Transform* t) { return t->owner_->doomed_; }), ch.end());
  }
}

void Runtime::freeObjects(const std::vector<SceneObject*>& doomed) {
  for (SceneObject* o : doomed) {
    const std::uint32_t index = o->slot_.index;
    o->live_ = false;
    --liveObjects_;
    objects_[index].serial = 0;
    freeObjects_.push_back(index);
    // Moved into a local first, so the slot is already empty while the object's destructor runs.
    std::unique_ptr<SceneObject> dead = std::move(objects_[index].object);
    // In the order flushDestroyed gives, the children are freed already, so these pointers are
    // dropped before the destructor runs.
    dead->transform_.children_.clear();
  }
}

// Components removed one by one from objects that live on.
void Runtime::removeSingleComponents() {
  // Looks through the object slots in use, which is why flushDestroyed calls it only when a single
  // component was removed. Unregistering precedes the erase, which frees the component.
  for (auto& slot : objects_) {
    if (!slot.object) continue;
    auto& cs = slot.object->components_;
    bool any = false;
    for (auto& c : cs) any = any || c->destroyed_;
    if (!any) continue;
    for (auto& c : cs)
      if (c->destroyed_) unregisterComponent(*c);
    cs.erase(std::remove_if(cs.begin(), cs.end(), [](auto& c) { return c->destroyed_; }), cs.end());
  }
}

// Frees an adopted tree at once, without destruction hooks. It does not touch roots_ or a parent's
// child list, so the root must not be linked into either.
void Runtime::discardDetached(SceneObject* root) {
  // The list grows while it is read by index, which collects the tree level by level.
  std::vector<SceneObject*> tree{root};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (Transform* ch : tree[i]->transform_.children_) tree.push_back(&ch->object());
  for (SceneObject* o : tree) {
    for (auto& c : o->components_) c->destroyed_ = true;
    o->dying_ = o->doomed_ = true;
  }
  // The frame may be walking these lists: blank the entries (one pass each), the end of the
  // frame drops them.
  for (auto* list : {&stepList_, &lateList_, &fixedList_, &startQueue_})
    for (Component*& e : *list)
      if (e && e->destroyed_) e = nullptr;
  listsDirty_ = true;
  for (SceneObject* o : tree) {
    for (auto& c : o->components_) unregisterComponent(*c);
    unindexTag(*o);
  }
  freeObjects(tree);
}

// Erasing shifts the entries, so this must not run while a list is being walked by index;
// flushDestroyed ensures that by returning early when walking_ is above zero.
void Runtime::compactLists() {
  auto gone = [](Component* c) { return !c || c->destroyed_; };
  for (auto* list : {&stepList_, &lateList_, &fixedList_, &startQueue_})
    list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](Routine& r) {
                                   if (!r.dead) return false;
                                   if (r.handle) r.handle.destroy();
                                   return true;
                                 }),
                  routines_.end());
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](DelayedCall& d) { return d.dead; }), calls_.end());
  listsDirty_ = false;
}

void Runtime::unloadScene() {
  spawnNumbers_.clear();
  // Works on a copy, since hiding hooks may add roots. Only a root's survives_ flag counts: a
  // child goes or stays with its root.
  for (SceneObject* r : std::vector<SceneObject*>(roots_))
    if (!r->survives_) destroy(r);
  flushDestroyed();
}

// ---------------------------------------------------------------- spawning

// Copies made during play are named after their template (the name it gives its object, which
// is the template's own name when it gives none) with a running number: "Crow 1", "Crow 2", ...,
// so scripts and logs can tell them apart. Each scene load counts afresh.
SceneObject* Runtime::nameSpawn(const TemplateRef& t, SceneObject* o) {
  // The count belongs to the base name, so templates that share one share the numbering. A null
  // object passes through and uses up no number.
  const std::string& base = t.desc->name.empty() ? t.name : t.desc->name;
  if (o && !base.empty()) o->setName(base + " " + std::to_string(++spawnNumbers_[base]));
  return o;
}

SceneObject* Runtime::spawn(const TemplateRef& t, const Vec3& position, const Quat& rotation, SceneObject* parent) {
  if (!t) {
    Log::error("Spawn of an empty template");
    return nullptr;
  }
  try {
    return nameSpawn(t, buildFromDesc(*this, t.doc, *t.desc, parent, &position, &rotation));
  } catch (const SceneError& e) {
    // A template that cannot be built is logged and gives null instead of breaking off the frame,
    // so callers must check the result.
    Log::error(e.what());
    return nullptr;
  }
}

SceneObject* Runtime::spawn(const TemplateRef& t) {
  if (!t) {
    Log::error("Spawn of an empty template");
    return nullptr;
  }
  try {
    return nameSpawn(t, buildFromDesc(*this, t.doc, *t.desc, nullptr, nullptr, nullptr));
  } catch (const SceneError& e) {
    Log::error(e.what());
    return nullptr;
  }
}

// ---------------------------------------------------------------- lookups

SceneObject* Runtime::find(std::string_view name) const {
  // Scans in slot order and returns the first match. Slots are reused, so that need not be the
  // oldest object. Inactive objects are not found.
  for (const ObjSlot& s : objects_)
    if (s.object && s.object->activeInScene() && s.object->name_ == name) return s.object.get();
  return nullptr;
}

SceneObject* Runtime::findWithTag(std::string_view tag) const {
  auto it = tags_.find(tag);
  if (it == tags_.end()) return nullptr;
  for (SceneObject* o : it->second)
    if (o->activeInScene()) return o;
  return nullptr;
}

void Runtime::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
  out.clear();
  auto it = tags_.find(tag);
  if (it == tags_.end()) return;
  for (SceneObject* o : it->second)
    if (o->activeInScene()) out.push_back(o);
}

int Runtime::countWithTag(std::string_view tag) const {
  auto it = tags_.find(tag);
  if (it == tags_.end()) return 0;
  int n = 0;
  for (SceneObject* o : it->second) n += o->activeInScene() ? 1 : 0;
  return n;
}

// Appends to `out` without clearing it, unlike findAllWithTag. Results come grouped by concrete
// type. Destroyed components and those of dying objects are left out even when activeOnly is
// false.
void Runtime::collect(const TypeInfo& type, std::vector<Component*>& out, bool activeOnly) const {
  for (const TypeInfo* f : type.family()) {
    auto it = byType_.find(f);
    if (it == byType_.end()) continue;
    for (Component* c : it->second) {
      if (c->destroyed_ || c->object_->dying_) continue;
      if (activeOnly && !c->object_->activeInScene()) continue;
      out.push_back(c);
    }
  }
}

// ---------------------------------------------------------------- routines and delayed calls

namespace {
// A routine that ended on an error says so, with the error and the component that owned it.
void reportRoutineError(Task::Handle h, const Component* owner) {
  // Takes the error out of the promise, so it is reported once.
  std::exception_ptr error = std::exchange(h.promise().error, nullptr);
  if (!error) return;
  std::string what = "unknown error";
  try {
    // Rethrowing is the way to reach the message inside an exception_ptr. Something thrown that is
    // not a std::exception keeps the text "unknown error".
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  const std::string who = owner ? "'" + owner->name() + "' (" + owner->type().name + ")" : "a destroyed component";
  Log::error("A routine of " + who + " stopped on an error: " + what);
}
}  // namespace

RoutineId Runtime::startRoutine(Component& owner, Task task) {
  // From here the frame belongs to this function: each early return destroys it, otherwise
  // routines_ takes it over. The result 0 means that nothing is left running; real ids start at 1.
  Task::Handle h = task.release();
  if (!h) return 0;
  if (!owner.object().activeInScene()) {
    Log::error("Routine not started: " + owner.name() + " (" + owner.type().name + ") is not active");
    h.destroy();
    return 0;
  }
  const Ref<Component> ref(&owner);
  h.resume();  // runs at once up to its first wait
  reportRoutineError(h, ref.get());
  // The routine is not listed yet, so if its first stretch destroyed or deactivated its owner,
  // killOwnedBy could not mark it. This test ends it instead.
  if (h.done() || !ref || !ref->object().activeInScene()) {
    h.destroy();
    return 0;
  }
  routines_.push_back({ref, h, ++lastRoutineId_});
  return lastRoutineId_;
}

// Marks only, so a routine may stop itself: it runs on to its next wait, and its frame is
// destroyed when the list is cleaned up.
void Runtime::stopRoutine(RoutineId id) {
  for (auto& r : routines_)
    if (r.id == id) r.dead = true;
}

void Runtime::stopRoutines(const Component& owner) {
  // The cast is there because the handle takes a non-const pointer; the component is only
  // compared.
  const Ref<Component> ref(const_cast<Component*>(&owner));
  for (auto& r : routines_)
    if (r.owner == ref) r.dead = true;
}

bool Runtime::isRoutineRunning(RoutineId id) const {
  for (const auto& r : routines_)
    if (r.id == id && !r.dead) return true;
  return false;
}

bool Runtime::waitDone(const Wait& w) const {
  switch (w.kind) {
    case Wait::Kind::None:
      return true;
    case Wait::Kind::GameSeconds:
      return time_.gameTime + kTimeEpsilon >= w.until;
    case Wait::Kind::RealSeconds:
      return time_.realTime + kTimeEpsilon >= w.until;
    case Wait::Kind::Frame:
      // Strictly later: a wait made in frame 7 is over in frame 8.
      return static_cast<long long>(time_.frame) > w.frame;
    case Wait::Kind::Condition:
      // An empty condition counts as met, so such a wait cannot hang.
      return !w.condition || w.condition();
  }
  return true;
}

// Resumes one routine if its wait is over; true when it has ended. `r` is a copy: the routine
// may start others, which grows the list.
bool Runtime::resumeRoutine(Routine& r) {
  // With the owner gone the routine counts as ended and is not resumed; runRoutines then destroys
  // its frame.
  if (!r.owner) return true;
  if (!waitDone(r.handle.promise().wait)) return false;
  r.handle.resume();
  reportRoutineError(r.handle, r.owner.get());
  return r.handle.done();
}

void Runtime::runRoutines() {
  // Routines started during this pass wait for the next frame; entries are read by index and
  // copied, never held across a resume.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (routines_[i].dead || !routines_[i].handle) continue;
    Routine r = routines_[i];
    // The index still fits after the resume: during a frame the list can only grow, since
    // flushDestroyed leaves it alone while walking_ is above zero.
    if (resumeRoutine(r)) routines_[i].dead = true;
  }
  bool anyDead = false;
  for (auto& r : routines_) anyDead = anyDead || r.dead;
  if (anyDead) {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](Routine& r) {
                                     if (!r.dead) return false;
                                     // A routine whose owner is being destroyed is freed with it.
                                     if (r.handle) r.handle.destroy();
                                     return true;
                                   }),
                    routines_.end());
  }
}

void Runtime::callLater(Component& owner, std::string_view op, float seconds) {
  // Checked when the call is made, so a misspelt name is logged here and not when the delay is
  // over.
  if (!owner.type().op(op)) {
    Log::error("Delayed call \"" + std::string(op) + "\": " + owner.type().name + " has no such operation");
    return;
  }
  // A negative delay counts as zero: at game time 10, a delay of 2 is due at 12 and one of -1 at
  // 10.
  calls_.push_back({Ref<Component>(&owner), std::string(op), time_.gameTime + std::max(0.0f, seconds)});
}

// An empty `op` cancels all pending calls of the owner.
void Runtime::cancelCalls(const Component& owner, std::string_view op) {
  const Ref<Component> ref(const_cast<Component*>(&owner));
  for (auto& d : calls_)
    if (d.owner == ref && (op.empty() || d.op == op)) d.dead = true;
}

bool Runtime::isCallPending(const Component& owner, std::string_view op) const {
  const Ref<Component> ref(const_cast<Component*>(&owner));
  for (const auto& d : calls_)
    if (!d.dead && d.owner == ref && d.op == op) return true;
  return false;
}

void Runtime::runDelayedCalls() {
  // Calls made during this pass are appended and wait for the next frame.
  const std::size_t n = calls_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (calls_[i].dead || time_.gameTime + kTimeEpsilon < calls_[i].due) continue;
    // Marked before the call, so the operation can schedule itself again and isCallPending no
    // longer counts this entry. Whether the owner is enabled or active is not asked; it only has
    // to exist.
    calls_[i].dead = true;
    Component* owner = calls_[i].owner.get();
    if (!owner) continue;
    // Copied because the operation may add calls, and growing the list would move the stored
    // string.
    const std::string op = calls_[i].op;
    if (const OpInfo* info = owner->type().op(op)) info->call(*owner, Value{});
  }
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](DelayedCall& d) { return d.dead; }), calls_.end());
}

// ---------------------------------------------------------------- frame

void Runtime::runStarts() {
  // Components that became shown during these hooks start in the same pass.
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    if (!c || c->destroyed_ || c->started_) continue;
    if (!c->isLive()) {
      // Without this reset showComponent would take the component for queued and never queue it
      // again.
      c->startQueued_ = false;  // starts when shown again
      continue;
    }
    c->started_ = true;
    c->onFirstFrame();
  }
  startQueue_.clear();
}

// Walks a hook list by index: hooks may add components (appended, run this pass) and a failed
// spawn blanks the entries of what it built; nothing is freed until the end of the frame.
template <class Fn>
void Runtime::walkList(std::vector<Component*>& list, Fn fn) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Requiring started_ keeps step hooks from running before onFirstFrame: a component created
    // during a walk is skipped until runStarts has handled it in the next frame.
    Component* c = list[i];
    if (c && c->started_ && c->isLive()) fn(*c);
  }
}

void Runtime::frame(float realDelta) {
  inFrame_ = true;
  // While this is above zero flushDestroyed returns at once, so the component pointers in the
  // walked lists stay valid throughout the hooks.
  ++walking_;
  time_.realDelta = realDelta;
  // One system that holds the game is enough. Step hooks still run then, with a game delta of 0,
  // while game time stands still and no fixed time builds up.
  time_.held = std::any_of(systemOrder_.begin(), systemOrder_.end(), [](const auto& s) { return s->holdsGame(); });
  time_.gameDelta = time_.held ? 0.0f : realDelta * time_.timeScale;

  for (auto& s : systemOrder_) s->frameBegin();
  runStarts();

  fixedAccumulator_ += time_.gameDelta;
  // Whole steps are taken out and the rest carries over: 2.5 steps' worth of time runs two and
  // keeps half a step. The slack lets a sum that falls just short still count, which may leave the
  // remainder slightly below zero.
  while (fixedAccumulator_ + 1e-6 >= Time::kFixedStep) {
    fixedAccumulator_ -= Time::kFixedStep;
    // Scripts push and steer first; the simulation step then acts on what they asked for.
    walkList(fixedList_, [](Component& c) { c.onFixedStep(); });
    for (auto& s : systemOrder_) s->fixedStep(Time::kFixedStep);
  }

  walkList(stepList_, [](Component& c) { c.onStep(); });
  runRoutines();
  runDelayedCalls();
  walkList(lateList_, [](Component& c) { c.onLateStep(); });

  for (auto& s : systemOrder_) s->frameEnd();
  // Lowered before the scenes finish their frame, so that a flush started from there is not turned
  // away.
  --walking_;
  scenes_->endFrame();

  if (!delayedDestroys_.empty()) {
    // Moved out first, because destroy runs hiding hooks that may add delayed destructions of
    // their own.
    auto due = std::move(delayedDestroys_);
    delayedDestroys_.clear();
    for (auto& d : due) {
      // gameTime has not moved on yet, so this frame's delta is added: at 4.98 with a delta of
      // 0.02, an object due at 5.0 goes now.
      if (time_.gameTime + time_.gameDelta + kTimeEpsilon >= d.due) {
        if (SceneObject* o = d.target.get()) destroy(o);
      } else if (d.target) {
        delayedDestroys_.push_back(d);
      }
    }
  }
  flushDestroyed();
  device_->endFrame();

  // The clocks advance only here, so the hooks of one frame share the same time and frame number.
  time_.realTime += realDelta;
  time_.gameTime += time_.gameDelta;
  ++time_.frame;
  inFrame_ = false;
}

// ---------------------------------------------------------------- components

Transform& Component::transform() const { return object_->transform(); }
const std::string& Component::name() const { return object_->name(); }

// Before onCreate has run only the flag is stored, and propagateActive reads it on activation.
// Likewise, enabling a component on an inactive object shows it only once the object becomes
// active.
void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!created_ || destroyed_) return;
  Runtime& r = Runtime::current();
  if (on && object_->activeInScene()) r.showComponent(*this);
  if (!on) r.hideComponent(*this);
}

bool Component::isLive() const { return enabled_ && !destroyed_ && object_->activeInScene(); }
// These forward to the current runtime and abort when there is none.
RoutineId Component::startRoutine(Task task) { return Runtime::current().startRoutine(*this, std::move(task)); }
void Component::stopRoutine(RoutineId id) { Runtime::current().stopRoutine(id); }
void Component::stopRoutines() { Runtime::current().stopRoutines(*this); }
void Component::callLater(std::string_view op, float seconds) { Runtime::current().callLater(*this, op, seconds); }
void Component::cancelCalls(std::string_view op) { Runtime::current().cancelCalls(*this, op); }
bool Component::isCallPending(std::string_view op) const { return Runtime::current().isCallPending(*this, op); }

// Keeps the exception in the promise, so it does not escape from resume() into the frame loop;
// reportRoutineError picks it up afterwards.
void Task::promise_type::unhandled_exception() { error = std::current_exception(); }

WaitAwaiter waitGameSeconds(double s) {
  Wait w;
  w.kind = Wait::Kind::GameSeconds;
  // The deadline is fixed when this function is called, not when the result is awaited: at game
  // time 2.0, a wait of 0.5 ends at 2.5.
  w.until = Runtime::current().time().gameTime + s;
  return {std::move(w)};
}
WaitAwaiter waitRealSeconds(double s) {
  Wait w;
  w.kind = Wait::Kind::RealSeconds;
  // Real time also advances while the game is held or slowed, so this wait suits pauses.
  w.until = Runtime::current().time().realTime + s;
  return {std::move(w)};
}
WaitAwaiter nextFrame() {
  Wait w;
  w.kind = Wait::Kind::Frame;
  w.frame = Runtime::current().currentFrame();
  return {std::move(w)};
}
WaitAwaiter waitUntil(std::function<bool()> condition) {
  Wait w;
  w.kind = Wait::Kind::Condition;
  // waitDone calls the condition again on each check, so whatever it captures must live as long as
  // the wait.
  w.condition = std::move(condition);
  return {std::move(w)};
}

const char* argKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Int:
      return "int";
    case ArgKind::Float:
      return "float";
    case ArgKind::Bool:
      return "bool";
    case ArgKind::String:
      return "string";
    case ArgKind::Vector:
      return "vector";
  }
  // Reached only for a value outside the listed kinds. Leaving out a default case lets compilers
  // warn when a new kind is not handled.
  return "?";
}

}  // namespace sky
