#include "engine/core/Object.h"

#include <vector>

namespace ovalon {

namespace {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
// Slot 0 is never used, so a default handle never names a live object. The tables live for the whole
// process (never destroyed), so objects that outlive main() can still unregister.
std::vector<Slot>& Slots() {
  static auto* slots = new std::vector<Slot>(1);
  return *slots;
}
std::vector<uint32_t>& FreeSlots() {
  static auto* free = new std::vector<uint32_t>();
  return *free;
}
int g_nextInstanceId = 1;
}  // namespace

Object::Object() : m_instanceId(g_nextInstanceId++) {
  auto& slots = Slots();
  auto& free = FreeSlots();
  uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.push_back({});
  }
  slots[index].object = this;
  m_handle = {index, slots[index].generation};
}

Object::~Object() {
  auto& slots = Slots();
  Slot& s = slots[m_handle.slot];
  s.object = nullptr;
  if (++s.generation == 0) s.generation = 1;
  FreeSlots().push_back(m_handle.slot);
}

bool Object::IsAlive(ObjectHandle h) {
  const auto& slots = Slots();
  return h.generation != 0 && h.slot < slots.size() && slots[h.slot].generation == h.generation &&
         slots[h.slot].object != nullptr;
}

Object* Object::FromHandle(ObjectHandle h) { return IsAlive(h) ? Slots()[h.slot].object : nullptr; }

}  // namespace ovalon
