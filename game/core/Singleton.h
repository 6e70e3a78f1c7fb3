#pragma once
// A manager of which the scene holds one: `T::instance` is that manager once start-up has registered it
// (null before, and again once it is destroyed).
#include "game/core/SingletonHelper.h"

namespace ovalon {

template <class T>
class Singleton : public SingletonHelper {
 public:
  static inline T* instance = nullptr;

  void SetInstance() override {
    instance = static_cast<T*>(this);
    s_registered = this;
  }

  // By then the object is no longer a T, so it is recognised by its base address, not by a downcast.
  ~Singleton() override {
    if (s_registered == this) {
      instance = nullptr;
      s_registered = nullptr;
    }
  }

 private:
  static inline const Singleton* s_registered = nullptr;
};

}  // namespace ovalon
