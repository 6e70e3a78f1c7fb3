#pragma once
// A manager of which the scene holds one: `T::instance` is that manager once start-up has registered it
// (null before, and again once it is destroyed or the scene it registered from goes).
//
// Registering ties the instance to the scene of the manager's object: the scene's teardown clears it, after
// every object's OnDestroy (which may still reach the manager) and whatever order the objects went in. A
// manager destroyed earlier clears it at once. A manager moved to another scene registers again.
#include "game/core/SceneScope.h"
#include "game/core/SingletonHelper.h"

namespace ovalon {

template <class T>
class Singleton : public SingletonHelper {
 public:
  static inline T* instance = nullptr;

  void SetInstance() override {
    instance = static_cast<T*>(this);
    s_registered = this;
    s_scope.BindTo(scene());
  }

  // By then the object is no longer a T, so it is recognised by its base address, not by a downcast.
  ~Singleton() override {
    if (s_registered == this) Forget(nullptr);
  }

 private:
  static void Forget(void*) {
    instance = nullptr;
    s_registered = nullptr;
    s_scope.BindTo(nullptr);
  }
  static inline const Singleton* s_registered = nullptr;
  static inline SceneScope s_scope{&Forget};
};

}  // namespace ovalon
