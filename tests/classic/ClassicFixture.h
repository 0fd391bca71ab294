#pragma once
// A fresh runtime on the game's scenes, with the classic keys read and written in its own store.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Registry.h"
#include "platform/core/Scenes.h"
#include "platform/store/EngineStore.h"

namespace classictest {

class Classic : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
  }
  // Loads a scene of the game and runs its first frames.
  void open(const std::string& scene, int n = 2) {
    runtime().scenes().loadNow(scene);
    frames(n);
  }
  // The first component of a type, shown or not.
  template <class T>
  T* first() {
    std::vector<sky::Component*> found;
    runtime().collect(sky::TypeInfo::of<T>(), found, false);
    return found.empty() ? nullptr : static_cast<T*>(found.front());
  }
  static sky::EngineStore& store() { return sky::EngineStore::shared(); }
  static void put(const std::string& key, int value) { store().setInt(key, value); }
  static int read(const std::string& key) { return store().getInt(key, 0); }
  static bool shown(const sky::ObjectRef& o) { return o.get() && o->ownActive(); }
  std::string scene() { return runtime().scenes().activeName(); }
};

}  // namespace classictest
