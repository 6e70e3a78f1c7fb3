#pragma once
// The base of everything that lives in a scene (game objects and components), and the weak reference
// ObjectRef<T> that reads as null once its target has been destroyed.
#include <cstdint>

namespace ovalon {

class GameObject;
class Component;
void Destroy(GameObject* object);
void Destroy(Component* component);
namespace detail {
void DestroyObjectNow(GameObject* object);
}

// A slot in the table of live objects; the generation changes when the slot is reused.
struct ObjectHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0 never names a live object
  bool operator==(const ObjectHandle&) const = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique for the life of the process, never reused.
  int instanceId() const { return m_instanceId; }
  ObjectHandle handle() const { return m_handle; }
  // True between Destroy() and the end of the frame, when the object is freed.
  bool isPendingDestroy() const { return m_pendingDestroy; }

  // Whether a handle still names a live (not yet freed) object.
  static bool IsAlive(ObjectHandle h);
  // The live object a handle names, or null.
  static Object* FromHandle(ObjectHandle h);

 protected:
  friend void Destroy(GameObject*);
  friend void Destroy(Component*);
  friend void detail::DestroyObjectNow(GameObject*);
  bool m_pendingDestroy = false;

 private:
  ObjectHandle m_handle;
  int m_instanceId;
};

// A weak reference to a game object or component: reads as null once the target has been freed
// (at the end of the frame in which it was destroyed).
template <class T>
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(T* target) { Reset(target); }
  ObjectRef& operator=(T* target) { Reset(target); return *this; }

  void Reset(T* target = nullptr) {
    m_ptr = target;
    m_handle = target ? static_cast<const Object*>(target)->handle() : ObjectHandle{};
  }
  T* get() const { return m_ptr && Object::IsAlive(m_handle) ? m_ptr : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* other) const { return get() == other; }
  bool operator==(const ObjectRef& other) const { return get() == other.get(); }

 private:
  T* m_ptr = nullptr;
  ObjectHandle m_handle;
};

}  // namespace ovalon
