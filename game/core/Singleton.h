#pragma once
// A manager of which the scene holds one: `T::instance` is that manager once start-up has registered it
// (null before, and again once it is destroyed).
#include "game/core/SingletonHelper.h"

namespace ovalon {

template <class T>
class Singleton : public SingletonHelper {
 public:
  static inline T* instance = nullptr;

  void SetInstance() override { instance = static_cast<T*>(this); }

  ~Singleton() override {
    if (instance == static_cast<T*>(this)) instance = nullptr;
  }
};

}  // namespace ovalon
