/*
 * Keeps a queue of object handles per group name, oldest in front, and leaves the destruction
 * itself to the runtime.
 */
#include "platform/physics/ShortLivedBodies.h"

#include <algorithm>

namespace sky {

void ShortLivedBodies::keep(SceneObject* object, std::string_view group, float seconds, int cap) {
  if (!object) return;
  auto it = groups_.find(group);
  if (it == groups_.end()) it = groups_.emplace(std::string(group), std::deque<ObjectRef>{}).first;
  std::deque<ObjectRef>& members = it->second;
  // Handles of vanished objects go first, or they would use up the cap.
  std::erase_if(members, [](const ObjectRef& r) { return !r; });
  members.emplace_back(object);
  rt().destroy(object, std::max(0.0f, seconds));
  // With a cap of 2 and three members, the front one goes; a cap of zero or less removes even the
  // object just added.
  while (static_cast<int>(members.size()) > std::max(cap, 0)) {
    if (SceneObject* oldest = members.front().get()) rt().destroy(oldest);
    members.pop_front();
  }
}

int ShortLivedBodies::count(std::string_view group) const {
  auto it = groups_.find(group);
  if (it == groups_.end()) return 0;
  return static_cast<int>(
      std::count_if(it->second.begin(), it->second.end(), [](const ObjectRef& r) { return bool(r); }));
}

ShortLivedBodies* shortLivedBodies() {
  Runtime* r = Runtime::currentOrNull();
  return r ? r->system<ShortLivedBodies>() : nullptr;
}

namespace {
const bool systemRegistered =
    Runtime::registerSystem([](Runtime& r) { r.addSystem(std::make_unique<ShortLivedBodies>()); });
}  // namespace

}  // namespace sky
