#pragma once
// The single-instance base: the first instance stays for the run; later copies destroy
// their own object when created.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace sky {

template <class T>
class Singleton : public Component {
 public:
  // The live instance, or empty.
  static inline Ref<T> _instance;
  static T* Instance() { return _instance.get(); }

  void onCreate() override {
    if (_instance) {
      rt().destroy(&object());
      return;
    }
    _instance = static_cast<T*>(this);
    object().surviveLoads();
  }
};

}  // namespace sky
