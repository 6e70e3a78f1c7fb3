#pragma once
// Delivery of UI events to the handler interfaces of EventData.h: only enabled components of active
// objects receive them.
#include "engine/core/GameObject.h"

namespace ovalon::ExecuteEvents {

template <class H>
bool CanHandle(const GameObject* go) {
  if (!go || !go->activeInHierarchy()) return false;
  for (int i = 0; i < go->componentCount(); ++i) {
    Component* c = go->GetComponentAt(i);
    if (dynamic_cast<H*>(c) && c->isActiveAndEnabled()) return true;
  }
  return false;
}

// The object itself or the nearest ancestor with a handler, or null.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (CanHandle<H>(t->gameObject())) return t->gameObject();
  return nullptr;
}

// Calls f(handler) for every handler on the object; true when there was one.
template <class H, class F>
bool Execute(GameObject* go, F&& f) {
  if (!go || !go->activeInHierarchy()) return false;
  bool handled = false;
  for (int i = 0; i < go->componentCount(); ++i) {  // handlers may add components: re-read the count
    Component* c = go->GetComponentAt(i);
    H* h = dynamic_cast<H*>(c);
    if (!h || !c->isActiveAndEnabled()) continue;
    f(*h);
    handled = true;
  }
  return handled;
}

// Executes on the nearest handler from the object upwards; returns the object that handled it, or null.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& f) {
  GameObject* target = GetEventHandler<H>(go);
  if (target) Execute<H>(target, f);
  return target;
}

}  // namespace ovalon::ExecuteEvents
