#pragma once
// Bodies thrown into the scene for a moment (spent casings, chips, debris): each goes after its
// lifetime, and a group never holds more than its cap, the oldest going first, so that a minute
// of held fire leaves the scene no bigger than a second of it.
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Handle.h"
#include "platform/core/Runtime.h"

namespace sky {

class ShortLivedBodies : public Subsystem {
 public:
  // Keeps `object` in `group` for `seconds` of game time; beyond `cap` live members of the group
  // the oldest is removed at once.
  void keep(SceneObject* object, std::string_view group, float seconds, int cap);
  // Live members of a group.
  int count(std::string_view group) const;

 private:
  std::map<std::string, std::deque<ObjectRef>, std::less<>> groups_;
};

// The keeper of the current runtime (null without one).
ShortLivedBodies* shortLivedBodies();

}  // namespace sky
