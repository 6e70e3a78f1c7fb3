#pragma once
// A material: a shader by name and the named properties it draws with. Copying a material copies its
// properties (textures are shared, not duplicated).
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/PropertyBlock.h"
#include "engine/render/Shader.h"

namespace ovalon {

class Texture;

class Material {
 public:
  // "_Color" starts white.
  explicit Material(std::string_view shaderName);
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  const std::string& name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }

  const std::string& shaderName() const { return m_shaderName; }
  void SetShader(std::string_view shaderName);
  // Null when no shader of that name is registered.
  const Shader* shader() const;

  // The material's queue if one was set, else the shader's (2000 without a shader).
  int renderQueue() const;
  // A negative queue goes back to the shader's.
  void SetRenderQueue(int queue) { m_renderQueue = queue < 0 ? -1 : queue; }

  void SetFloat(std::string_view name, float v) { m_props.SetFloat(Shader::PropertyToID(name), v); }
  void SetFloat(int id, float v) { m_props.SetFloat(id, v); }
  void SetInt(std::string_view name, int v) { SetFloat(name, static_cast<float>(v)); }
  void SetColor(std::string_view name, Color c) { m_props.SetColor(Shader::PropertyToID(name), c); }
  void SetColor(int id, Color c) { m_props.SetColor(id, c); }
  void SetVector(std::string_view name, Vector4 v) { m_props.SetVector(Shader::PropertyToID(name), v); }
  void SetVector(int id, Vector4 v) { m_props.SetVector(id, v); }
  void SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
    m_props.SetTexture(Shader::PropertyToID(name), std::move(t));
  }
  void SetTexture(int id, std::shared_ptr<Texture> t) { m_props.SetTexture(id, std::move(t)); }

  // Missing properties fall back on the global property of the same name, then on 0, transparent black,
  // the zero vector and null.
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  float GetFloat(int id) const;
  int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
  Color GetColor(int id) const;
  Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
  Vector4 GetVector(int id) const;
  std::shared_ptr<Texture> GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
  std::shared_ptr<Texture> GetTexture(int id) const;
  // The texture without touching its reference count (for the rasterizer's per-draw set-up).
  const Texture* GetTextureRaw(int id) const;
  // True when the material itself holds the property.
  bool HasProperty(std::string_view name) const { return m_props.Has(Shader::PropertyToID(name)); }

  // "_Color" and "_MainTex" with its scale and offset.
  Color color() const { return GetColor(ColorId()); }
  void SetColor(Color c) { SetColor(ColorId(), c); }
  std::shared_ptr<Texture> mainTexture() const { return GetTexture(MainTexId()); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(MainTexId(), std::move(t)); }
  Vector2 mainTextureScale() const { return m_mainScale; }
  void SetMainTextureScale(Vector2 s) { m_mainScale = s; }
  Vector2 mainTextureOffset() const { return m_mainOffset; }
  void SetMainTextureOffset(Vector2 o) { m_mainOffset = o; }

  const PropertyBlock& properties() const { return m_props; }

  static int ColorId();
  static int MainTexId();

 private:
  std::string m_name;
  std::string m_shaderName;
  mutable const Shader* m_shader = nullptr;
  mutable bool m_shaderResolved = false;
  int m_renderQueue = -1;
  PropertyBlock m_props;
  Vector2 m_mainScale{1, 1};
  Vector2 m_mainOffset{0, 0};
};

}  // namespace ovalon
