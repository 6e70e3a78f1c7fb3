#pragma once
// Turns the touching contacts of each physics step into enter and exit events: the contacts are grouped by
// collider pair (sorted by the colliders' instance ids, so the order is the same in every run), and the
// pairs are diffed against the previous step's. All storage is reused from step to step.
#include "engine/physics/internal/Private.h"

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Vector.h"

namespace ovalon {
class Collider;
}

namespace ovalon::physics {

struct ContactSample {
  uint64_t key = 0;
  uint32_t sequence = 0;  // order of arrival, to keep sorting deterministic
  Collider* a = nullptr;  // the collider with the lower instance id
  Collider* b = nullptr;
  Vector3 point;
  Vector3 normal;         // points from b towards a
  float separation = 0;
  float impulse = 0;
};

struct ContactPair {
  uint64_t key = 0;
  Collider* a = nullptr;
  Collider* b = nullptr;
  uint32_t first = 0;  // samples of this step: [first, first + count)
  uint32_t count = 0;
};

struct ContactEvent {
  ContactPair pair;
  bool enter = false;  // false: exit (no samples)
};

class ContactTracker {
 public:
  ContactTracker();

  void BeginStep();
  // One touching contact point; `normal` points from `second` towards `first`.
  void Add(Collider* first, Collider* second, Vector3 point, Vector3 normal, float separation, float impulse);
  // Groups this step's samples and fills events(): enters in pair order, then exits in pair order.
  void EndStep();

  std::span<const ContactEvent> events() const { return m_events; }
  std::span<const ContactSample> samples() const { return m_samples; }
  // Pairs touching after the last step.
  std::span<const ContactPair> pairs() const { return m_previous; }

  // The events have been delivered.
  void ClearEvents() { m_events.clear(); }
  // The collider left the world: its pairs end without an exit event.
  void Forget(const Collider* collider);
  void Clear();

 private:
  struct Run {
    uint64_t key;
    uint32_t first, count;
  };
  std::vector<ContactSample> m_samples;
  std::vector<ContactSample> m_sorted;  // scratch for putting the samples in pair order
  std::vector<Run> m_runs;
  std::vector<ContactPair> m_current;
  std::vector<ContactPair> m_previous;
  std::vector<ContactEvent> m_events;
};

}  // namespace ovalon::physics
