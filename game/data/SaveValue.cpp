#include "game/data/SaveValue.h"

namespace ovalon {

const char* SaveValueTypeName(SaveValueType type) {
  switch (type) {
    case SaveValueType::Int: return "int";
    case SaveValueType::Bool: return "bool";
    case SaveValueType::Float: return "float";
    case SaveValueType::Double: return "double";
    case SaveValueType::String: return "string";
  }
  return "?";
}

const SaveValue* SaveDictionary::Find(std::string_view key) const {
  auto it = m_index.find(key);
  return it == m_index.end() ? nullptr : &m_entries[it->second].second;
}

void SaveDictionary::Set(std::string key, SaveValue value) {
  auto it = m_index.find(std::string_view(key));
  if (it != m_index.end()) {
    m_entries[it->second].second = std::move(value);
    return;
  }
  m_index.emplace(key, m_entries.size());
  m_entries.emplace_back(std::move(key), std::move(value));
}

bool SaveDictionary::Add(std::string key, SaveValue value) {
  auto [it, inserted] = m_index.try_emplace(key, m_entries.size());
  if (!inserted) return false;
  m_entries.emplace_back(std::move(key), std::move(value));
  return true;
}

bool SaveDictionary::Remove(std::string_view key) {
  auto it = m_index.find(key);
  if (it == m_index.end()) return false;
  size_t slot = it->second;
  m_index.erase(it);
  if (slot + 1 != m_entries.size()) {
    m_entries[slot] = std::move(m_entries.back());
    m_index.find(std::string_view(m_entries[slot].first))->second = slot;
  }
  m_entries.pop_back();
  return true;
}

bool SaveDictionary::operator==(const SaveDictionary& other) const {
  if (size() != other.size()) return false;
  for (const auto& [key, value] : m_entries) {
    const SaveValue* v = other.Find(key);
    if (!v || !(*v == value)) return false;
  }
  return true;
}

}  // namespace ovalon
