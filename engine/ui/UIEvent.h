#pragma once
// A list of listeners that a widget calls when something happens (a click, a changed value).
//
//   int id = button->onClick.AddListener([] { StartRace(); });
//   button->onClick.RemoveListener(id);
//   button->onClick.SetListener([] { OpenGarage(); });   // replaces every earlier listener
//
// Listeners added while the event is being invoked are first called by the next invocation; listeners
// removed while it is being invoked are not called any more. Invoking allocates nothing.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ovalon {

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns an id for RemoveListener (ids are never 0).
  int AddListener(Listener listener) {
    int id = ++m_nextId;
    m_entries.push_back({id, std::make_shared<Listener>(std::move(listener))});
    return id;
  }
  void RemoveListener(int id) {
    for (Entry& e : m_entries)
      if (e.id == id) e.fn.reset();
    Compact();
  }
  void RemoveAllListeners() {
    for (Entry& e : m_entries) e.fn.reset();
    Compact();
  }
  // Removes every listener and adds this one.
  int SetListener(Listener listener) {
    RemoveAllListeners();
    return AddListener(std::move(listener));
  }
  int listenerCount() const {
    int n = 0;
    for (const Entry& e : m_entries) n += e.fn ? 1 : 0;
    return n;
  }

  void Invoke(Args... args) {
    ++m_depth;
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count && i < m_entries.size(); ++i) {
      std::shared_ptr<Listener> fn = m_entries[i].fn;  // keeps the callable alive while it runs
      if (fn) (*fn)(args...);
    }
    --m_depth;
    Compact();
  }

 private:
  struct Entry {
    int id;
    std::shared_ptr<Listener> fn;
  };
  void Compact() {
    if (m_depth > 0) return;
    std::erase_if(m_entries, [](const Entry& e) { return !e.fn; });
  }

  std::vector<Entry> m_entries;
  int m_nextId = 0;
  int m_depth = 0;
};

}  // namespace ovalon
