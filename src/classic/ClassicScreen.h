#pragma once
// What the classic screens share: the short scene load behind the busy indicator, music that
// follows the "Music" switch, and showing or hiding their scene objects.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Task.h"

namespace sky {

class ClassicScreen : public Component {
 public:
  // Busy indicator on, one frame, then the named scene replaces this one.
  Task Load(std::string levelName);

  // Mutes the audio source on `holder` while "Music" reads 1.
  static void followMusic(const ObjectRef& holder);
  static void followMusic(SceneObject* holder);
  static void show(const ObjectRef& o, bool visible);

 protected:
  void loadLater(std::string levelName);
  // Loads a scene by a stored name only when it is one of the game's scenes; an empty or unknown
  // name reloads the scene that is up.
  void loadStoredName(const std::string& levelName);
  // The indicator a screen left spinning stops once the next scene is up.
  void settle();
};

}  // namespace sky
