#include "engine/physics/internal/ContactTracker.h"

#include <algorithm>

#include "engine/physics/Collider.h"

namespace ovalon::physics {

namespace {
// Room for a busy step's contact points, their runs and the touching pairs before the first step.
constexpr size_t kReservedSamples = 512;
constexpr size_t kReservedRuns = 256;
constexpr size_t kReservedPairs = 128;

uint64_t PairKey(int low, int high) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(low)) << 32) | static_cast<uint32_t>(high);
}
}  // namespace

ContactTracker::ContactTracker() {
  m_samples.reserve(kReservedSamples);
  m_sorted.reserve(kReservedSamples);
  m_runs.reserve(kReservedRuns);
  m_current.reserve(kReservedPairs);
  m_previous.reserve(kReservedPairs);
  m_events.reserve(kReservedPairs);
}

void ContactTracker::BeginStep() { m_samples.clear(); }

void ContactTracker::Add(Collider* first, Collider* second, Vector3 point, Vector3 normal, float separation,
                         float impulse) {
  ContactSample s;
  int idFirst = first->instanceId(), idSecond = second->instanceId();
  if (idFirst <= idSecond) {
    s.a = first;
    s.b = second;
    s.normal = normal;
    s.key = PairKey(idFirst, idSecond);
  } else {
    s.a = second;
    s.b = first;
    s.normal = -normal;
    s.key = PairKey(idSecond, idFirst);
  }
  s.sequence = static_cast<uint32_t>(m_samples.size());
  s.point = point;
  s.separation = separation;
  s.impulse = impulse;
  m_samples.push_back(s);
}

void ContactTracker::EndStep() {
  // Samples arrive in runs of one pair (a manifold's points, a box's corners on the ground): the runs are
  // put in pair order, which is the order of a sort of the samples by pair and arrival.
  m_runs.clear();
  for (uint32_t i = 0; i < m_samples.size(); ++i) {
    if (!m_runs.empty() && m_runs.back().key == m_samples[i].key) ++m_runs.back().count;
    else m_runs.push_back(Run{m_samples[i].key, i, 1});
  }
  bool ordered = true;
  for (size_t r = 1; r < m_runs.size() && ordered; ++r) ordered = m_runs[r - 1].key < m_runs[r].key;
  if (!ordered) {
    std::sort(m_runs.begin(), m_runs.end(),
              [](const Run& x, const Run& y) { return x.key != y.key ? x.key < y.key : x.first < y.first; });
    m_sorted.clear();
    for (const Run& run : m_runs)
      m_sorted.insert(m_sorted.end(), m_samples.begin() + run.first, m_samples.begin() + run.first + run.count);
    std::swap(m_samples, m_sorted);
  }
  m_current.clear();
  for (uint32_t i = 0; i < m_samples.size(); ++i) {
    const ContactSample& s = m_samples[i];
    if (!m_current.empty() && m_current.back().key == s.key) {
      ++m_current.back().count;
    } else {
      m_current.push_back(ContactPair{s.key, s.a, s.b, i, 1});
    }
  }

  // Both lists are sorted by key: one merge walk finds the new and the ended pairs.
  m_events.clear();
  size_t p = 0, c = 0;
  while (c < m_current.size()) {
    if (p < m_previous.size() && m_previous[p].key < m_current[c].key) {
      ++p;
    } else if (p < m_previous.size() && m_previous[p].key == m_current[c].key) {
      ++p;
      ++c;
    } else {
      m_events.push_back(ContactEvent{m_current[c], true});
      ++c;
    }
  }
  p = 0;
  c = 0;
  while (p < m_previous.size()) {
    if (c < m_current.size() && m_current[c].key < m_previous[p].key) {
      ++c;
    } else if (c < m_current.size() && m_current[c].key == m_previous[p].key) {
      ++p;
      ++c;
    } else {
      ContactPair ended = m_previous[p];
      ended.first = 0;
      ended.count = 0;
      m_events.push_back(ContactEvent{ended, false});
      ++p;
    }
  }
  // This step's pairs become the list the next step is diffed against.
  std::swap(m_previous, m_current);
}

void ContactTracker::Forget(const Collider* collider) {
  auto involves = [collider](const ContactPair& pair) { return pair.a == collider || pair.b == collider; };
  m_previous.erase(std::remove_if(m_previous.begin(), m_previous.end(), involves), m_previous.end());
}

void ContactTracker::Clear() {
  m_samples.clear();
  m_current.clear();
  m_previous.clear();
  m_events.clear();
}

}  // namespace ovalon::physics
