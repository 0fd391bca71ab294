/*
 * Implements the transform tree and the object's side of activity, components and messages. A tree
 * link is held twice, in the child's parent_ and in the parent's children_, while a live object
 * without a parent is listed in the Runtime's roots_; setParent keeps these in step. World poses
 * are not stored but worked out by walking up the parents. Changes of tag, activity and parent are
 * passed on to the Runtime for live objects, and send and sendUpwards both reach the handlers
 * through deliver.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/device/Log.h"

namespace sky {

// ---------------------------------------------------------------- transform

Transform* Transform::child(std::string_view name) const {
  for (Transform* c : children_)
    if (c->owner_->name() == name) return c;
  return nullptr;
}

Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  // An empty path gives this transform itself. "Rig/Camera" takes "Rig" on the first pass and
  // "Camera" on the second. Among children of the same name the first is followed, with no return
  // to the others.
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    t = t->child(part);
    if (!t) return nullptr;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  const auto& ch = parent_->children_;
  return static_cast<int>(std::find(ch.begin(), ch.end(), this) - ch.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& ch = parent_->children_;
  const int last = static_cast<int>(ch.size()) - 1;
  const int to = std::clamp(index, 0, last);
  const int from = siblingIndex();
  if (from == to) return;
  // `to` is the final place, so it needs no correction after the erase: moving A to 2 in A B C D
  // leaves B C D, and the insert gives B C A D.
  ch.erase(ch.begin() + from);
  ch.insert(ch.begin() + to, this);
}

void Transform::setParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // never parent to a descendant
  // The world pose is read before the links change, because these calls walk up the old parents.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = worldScale();
  Runtime* r = Runtime::currentOrNull();
  if (parent_) {
    auto& ch = parent_->children_;
    ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
  } else if (r && owner_->live_) {
    auto& roots = r->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), owner_), roots.end());
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    // The flag belongs to roots, as surviveLoads sets it on the topmost object, so an object that
    // gains a parent gives it up.
    owner_->survives_ = false;
  } else if (r && owner_->live_) {
    r->roots_.push_back(owner_);
  }
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    const Vec3 ps = parent_ ? parent_->worldScale() : Vec3(1);
    // A world scale of 6 under a parent scale of 2 becomes a local 3. Where the parent's scale is
    // 0 the world value is kept, which avoids a division by zero.
    localScale_ = Vec3(ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y, ps.z ? ws.z / ps.z : ws.z);
  }
  if (r && owner_->live_) r->propagateActive(*owner_, parent_ ? parent_->owner_->activeInScene() : true);
}

Vec3 Transform::position() const {
  if (!parent_) return localPos_;
  return parent_->transformPoint(localPos_);
}

Quat Transform::rotation() const {
  Quat q = localRot_;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRot_ * q;
  return q;
}

Vec3 Transform::worldScale() const {
  Vec3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::setPosition(const Vec3& p) { localPos_ = parent_ ? parent_->inverseTransformPoint(p) : p; }

void Transform::setRotation(const Quat& r) {
  // World rotation is the parent's times the local one, so the parent's inverse goes on the left.
  // Normalizing keeps rounding errors from building up.
  localRot_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * r : r);
}

Mat4 Transform::localToWorld() const {
  Mat4 m = glm::translate(Mat4(1), localPos_) * glm::mat4_cast(localRot_) * glm::scale(Mat4(1), localScale_);
  return parent_ ? parent_->localToWorld() * m : m;
}

Vec3 Transform::transformPoint(const Vec3& p) const {
  const Vec3 local = localRot_ * (p * localScale_) + localPos_;
  return parent_ ? parent_->transformPoint(local) : local;
}

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
  // The parents are undone first, from the root down, then this transform's offset, rotation and
  // scale, the reverse of transformPoint. With offset 1, scale 2 and no rotation, 5 gives (5 - 1)
  // / 2 = 2. An axis of scale 0 is left undivided.
  const Vec3 inParent = parent_ ? parent_->inverseTransformPoint(p) : p;
  const Vec3 v = glm::inverse(localRot_) * (inParent - localPos_);
  return Vec3(localScale_.x ? v.x / localScale_.x : v.x, localScale_.y ? v.y / localScale_.y : v.y,
              localScale_.z ? v.z / localScale_.z : v.z);
}

// ---------------------------------------------------------------- scene object

SceneObject::SceneObject() : transform_(*this) {}
SceneObject::~SceneObject() = default;

void SceneObject::setName(std::string name) { name_ = std::move(name); }

void SceneObject::setTag(std::string tag) {
  if (tag == tag_) return;
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  if (live_) Runtime::current().tagChanged(*this, old);
}

void SceneObject::setActive(bool active) {
  if (ownActive_ == active) return;
  ownActive_ = active;
  // The object's own flag is kept even when nothing is passed on, so it can still count once the
  // object goes live.
  if (!live_ || dying_) return;
  Transform* p = transform_.parent_;
  Runtime::current().propagateActive(*this, p ? p->owner_->activeInScene() : true);
}

void SceneObject::surviveLoads() {
  SceneObject* root = this;
  while (root->transform_.parent_) root = root->transform_.parent_->owner_;
  root->survives_ = true;
}

Component* SceneObject::get(const TypeInfo& type) const {
  for (const auto& c : components_)
    if (!c->destroyed_ && c->type().isA(type)) return c.get();
  return nullptr;
}

Component* SceneObject::add(const TypeInfo& type) {
  Runtime& r = Runtime::current();
  Component* c = r.attach(*this, type);
  if (!c || !live_) return c;
  r.registerComponent(c);
  if (activeInScene()) {
    c->created_ = true;
    c->onCreate();
    // onCreate may have disabled or destroyed the component or switched the object off, so all
    // three are tested again before it is shown.
    if (c->enabled_ && !c->destroyed_ && activeInScene()) r.showComponent(*c);
  }
  return c;
}

bool SceneObject::deliver(std::string_view op, const Value& arg) {
  // Handlers may destroy anything, this object included: it all waits for the end of the frame.
  const Runtime::Walking walking(Runtime::current());
  bool any = false;
  const ArgKind kind = kindOf(arg);
  // Goes by index and reads the size anew because a handler may add components, which can move the
  // vector's storage and would break an iterator.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (const OpInfo* info = c->type().op(op, kind)) {
      any = true;
      info->call(*c, arg);
      if (dying_) break;
    }
  }
  return any;
}

// A required message nobody took: said once, naming the message and the object it was sent to.
static void logUnheard(std::string_view op, const std::string& objectName) {
  std::string line = "message \"";
  line.append(op).append("\" reached no handler on '").append(objectName).append("'");
  Log::error(line);
}

bool SceneObject::send(std::string_view op, const Value& arg, Receiver r) {
  // An inactive object runs no handlers, so a Required message to it is logged as unheard.
  const bool any = activeInScene() && deliver(op, arg);
  if (!any && r == Receiver::Required) logUnheard(op, name_);
  return any;
}

bool SceneObject::sendUpwards(std::string_view op, const Value& arg, Receiver r) {
  // The chain is taken first: a handler may move or destroy the objects on it.
  std::vector<ObjectRef> chain;
  for (Transform* t = &transform_; t; t = t->parent_) chain.emplace_back(t->owner_);
  bool any = false;
  for (const ObjectRef& ref : chain) {
    SceneObject* o = ref.get();
    // deliver stands before `|| any` so that it still runs after an earlier object has answered.
    // Activity is tested at each object's turn, as a handler below may have changed it.
    if (o && o->activeInScene()) any = o->deliver(op, arg) || any;
  }
  if (!any && r == Receiver::Required) logUnheard(op, name_);
  return any;
}

}  // namespace sky
