#pragma once
// Named shader properties (floats, colours, vectors, textures) keyed by property id. Materials hold one,
// and so do the global shader properties. Small flat lists: lookups by id, no allocation when a value is
// replaced.
#include <memory>
#include <utility>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Texture;

class PropertyBlock {
 public:
  void SetFloat(int id, float v) { Set(m_floats, id, v); }
  void SetColor(int id, Color c) { Set(m_colors, id, c); }
  void SetVector(int id, Vector4 v) { Set(m_vectors, id, v); }
  void SetTexture(int id, std::shared_ptr<Texture> t) { Set(m_textures, id, std::move(t)); }

  const float* FindFloat(int id) const { return Find(m_floats, id); }
  const Color* FindColor(int id) const { return Find(m_colors, id); }
  const Vector4* FindVector(int id) const { return Find(m_vectors, id); }
  const std::shared_ptr<Texture>* FindTexture(int id) const { return Find(m_textures, id); }
  bool Has(int id) const { return FindFloat(id) || FindColor(id) || FindVector(id) || FindTexture(id); }

  // For the window's GPU side: every property with its id (Shader::PropertyName gives the name).
  const std::vector<std::pair<int, float>>& floats() const { return m_floats; }
  const std::vector<std::pair<int, Color>>& colors() const { return m_colors; }
  const std::vector<std::pair<int, Vector4>>& vectors() const { return m_vectors; }
  const std::vector<std::pair<int, std::shared_ptr<Texture>>>& textures() const { return m_textures; }

 private:
  template <typename T, typename V>
  static void Set(std::vector<std::pair<int, T>>& list, int id, V&& v) {
    for (auto& p : list)
      if (p.first == id) { p.second = std::forward<V>(v); return; }
    list.emplace_back(id, std::forward<V>(v));
  }
  template <typename T>
  static const T* Find(const std::vector<std::pair<int, T>>& list, int id) {
    for (const auto& p : list)
      if (p.first == id) return &p.second;
    return nullptr;
  }

  std::vector<std::pair<int, float>> m_floats;
  std::vector<std::pair<int, Color>> m_colors;
  std::vector<std::pair<int, Vector4>> m_vectors;
  std::vector<std::pair<int, std::shared_ptr<Texture>>> m_textures;
};

}  // namespace ovalon
