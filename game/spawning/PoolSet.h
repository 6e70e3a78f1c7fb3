#pragma once
// The small collections the spawner keeps its pooled and spawned objects in: flat vectors reserved to the
// pool's size when the pools are built, so taking, spawning and pooling objects during a run never touches
// the heap. Iteration follows insertion order; removal keeps the order of the rest.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace ovalon {

// A set of objects.
template <class T>
class PoolSet {
 public:
  void reserve(size_t n) { m_items.reserve(n); }
  size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  bool contains(const T& item) const { return std::find(m_items.begin(), m_items.end(), item) != m_items.end(); }
  // False when the item was there already.
  bool insert(const T& item) {
    if (contains(item)) return false;
    m_items.push_back(item);
    return true;
  }
  bool erase(const T& item) {
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end()) return false;
    m_items.erase(it);
    return true;
  }
  // Removes and returns the first item (the set must not be empty).
  T take() {
    T item = m_items.front();
    m_items.erase(m_items.begin());
    return item;
  }
  const T& front() const { return m_items.front(); }
  void clear() { m_items.clear(); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }
  const T& operator[](size_t i) const { return m_items[i]; }

 private:
  std::vector<T> m_items;
};

// A map from object to value.
template <class K, class V>
class PoolMap {
 public:
  struct Entry {
    K key;
    V value;
  };
  void reserve(size_t n) { m_entries.reserve(n); }
  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  bool contains(const K& key) const { return Index(key) >= 0; }
  // The value of a key, or null.
  V* find(const K& key) {
    const long i = Index(key);
    return i < 0 ? nullptr : &m_entries[static_cast<size_t>(i)].value;
  }
  const V* find(const K& key) const {
    const long i = Index(key);
    return i < 0 ? nullptr : &m_entries[static_cast<size_t>(i)].value;
  }
  void insert_or_assign(const K& key, const V& value) {
    if (V* v = find(key)) *v = value;
    else m_entries.push_back({key, value});
  }
  bool erase(const K& key) {
    const long i = Index(key);
    if (i < 0) return false;
    m_entries.erase(m_entries.begin() + i);
    return true;
  }
  void clear() { m_entries.clear(); }
  const Entry& at(size_t i) const { return m_entries[i]; }
  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }
  const Entry& operator[](size_t i) const { return m_entries[i]; }

 private:
  long Index(const K& key) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
      if (m_entries[i].key == key) return static_cast<long>(i);
    return -1;
  }
  std::vector<Entry> m_entries;
};

}  // namespace ovalon
