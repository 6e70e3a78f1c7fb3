/*
 * Holds the entries in a vector and, beside it, an index from key text to slot; the two must
 * change together. A look-up hashes the key under a secret made on first use, gets the slot from
 * the index and reads the entry there. Hashes differ from run to run, so none may be stored.
 */
#include "game/data/SaveValue.h"

#include <cstring>
#include <random>

namespace ovalon {

namespace {

struct Secret {
  uint64_t k0, k1;
  Secret() {
    std::random_device rd;
    k0 = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    k1 = (static_cast<uint64_t>(rd()) << 32) ^ rd();
  }
};

const Secret& TheSecret() {
  static const Secret secret;
  return secret;
}

constexpr uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  uint64_t v0, v1, v2, v3;
  void Round() {
    v0 += v1; v1 = Rotl(v1, 13); v1 ^= v0; v0 = Rotl(v0, 32);
    v2 += v3; v3 = Rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = Rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = Rotl(v1, 17); v1 ^= v2; v2 = Rotl(v2, 32);
  }
};

}  // namespace

uint64_t KeyedHash(std::string_view s) {
  const Secret& k = TheSecret();
  SipState st{k.k0 ^ 0x736f6d6570736575ull, k.k1 ^ 0x646f72616e646f6dull, k.k0 ^ 0x6c7967656e657261ull,
              k.k1 ^ 0x7465646279746573ull};
  const size_t whole = s.size() & ~size_t{7};
  for (size_t i = 0; i < whole; i += 8) {
    uint64_t m;
    // Copied because the text need not be aligned for a 64-bit read.
    std::memcpy(&m, s.data() + i, 8);
    st.v3 ^= m;
    st.Round();
    st.v0 ^= m;
  }
  // The length's low byte goes on top and the leftover bytes, seven at most, below it, so they
  // never overlap: 13 bytes give one whole block, then 5 bytes under a top byte of 13.
  uint64_t last = static_cast<uint64_t>(s.size()) << 56;
  for (size_t i = whole; i < s.size(); ++i)
    last |= static_cast<uint64_t>(static_cast<unsigned char>(s[i])) << (8 * (i - whole));
  st.v3 ^= last;
  st.Round();
  st.v0 ^= last;
  st.v2 ^= 0xff;
  st.Round();
  st.Round();
  st.Round();
  return st.v0 ^ st.v1 ^ st.v2 ^ st.v3;
}

uint64_t KeyedHash(int64_t v) {
  // splitmix64 of the value under the secret.
  uint64_t z = static_cast<uint64_t>(v) + TheSecret().k0 + 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

size_t SaveDictionary::Hash::operator()(std::string_view s) const { return static_cast<size_t>(KeyedHash(s)); }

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

// The pointer holds until a key is added or removed, since either can move entries.
const SaveValue* SaveDictionary::Find(std::string_view key) const {
  auto it = m_index.find(key);
  return it == m_index.end() ? nullptr : &m_entries[it->second].second;
}

SaveValue* SaveDictionary::Find(std::string_view key) {
  auto it = m_index.find(key);
  return it == m_index.end() ? nullptr : &m_entries[it->second].second;
}

void SaveDictionary::Set(std::string key, SaveValue value) {
  auto it = m_index.find(std::string_view(key));
  if (it != m_index.end()) {
    m_entries[it->second].second = std::move(value);
    return;
  }
  // The size before the append is the new entry's slot. The key is copied here because the next
  // line moves it away.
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
  // With A, B, C, removing A moves C to slot 0 and changes its index from 2 to 0. Removing the
  // last entry needs no move.
  if (slot + 1 != m_entries.size()) {
    m_entries[slot] = std::move(m_entries.back());
    m_index.find(std::string_view(m_entries[slot].first))->second = slot;
  }
  m_entries.pop_back();
  return true;
}

bool SaveDictionary::operator==(const SaveDictionary& other) const {
  if (size() != other.size()) return false;
  // Keys are unique and the sizes match, so looking one way is enough. A NaN value is unequal even
  // to itself.
  for (const auto& [key, value] : m_entries) {
    const SaveValue* v = other.Find(key);
    if (!v || !(*v == value)) return false;
  }
  return true;
}

}  // namespace ovalon
