/*
 * Resolves a material's shader by name on demand and reads its properties in layers. A getter asks
 * the material's own block first, then the globals, and then returns a fixed fallback. Changing
 * the shader name leaves the properties alone and only drops the cached lookup.
 */
#include "engine/render/Material.h"

namespace ovalon {

int Material::ColorId() {
  static const int id = Shader::PropertyToID("_Color");
  return id;
}
int Material::MainTexId() {
  static const int id = Shader::PropertyToID("_MainTex");
  return id;
}

Material::Material(std::string_view shaderName) : m_name(shaderName), m_shaderName(shaderName) {
  // Without its own colour the material would fall back on the global one or on transparent black.
  // Holding white leaves the texture's colours unchanged when multiplied.
  SetColor(Color::white());
}

void Material::SetShader(std::string_view shaderName) {
  m_shaderName = std::string(shaderName);
  // The cached pointer still belongs to the old name, so the next shader() call must search again.
  m_shaderResolved = false;
}

const Shader* Material::shader() const {
  // Shaders are never removed, so a found shader stays valid; an unknown name is looked up again
  // (its shader may be registered later).
  if (!m_shaderResolved) {
    m_shader = Shader::Find(m_shaderName);
    m_shaderResolved = m_shader != nullptr;
  }
  return m_shader;
}

int Material::renderQueue() const {
  // Queue 0 counts as set; -1 is what stands for unset.
  if (m_renderQueue >= 0) return m_renderQueue;
  const Shader* s = shader();
  return s ? s->renderQueue() : RenderQueue::Geometry;
}

float Material::GetFloat(int id) const {
  if (const float* f = m_props.FindFloat(id)) return *f;
  if (const float* f = Shader::globals().FindFloat(id)) return *f;
  return 0.0f;
}

Color Material::GetColor(int id) const {
  if (const Color* c = m_props.FindColor(id)) return *c;
  if (const Color* c = Shader::globals().FindColor(id)) return *c;
  return Color::clear();
}

Vector4 Material::GetVector(int id) const {
  if (const Vector4* v = m_props.FindVector(id)) return *v;
  if (const Vector4* v = Shader::globals().FindVector(id)) return *v;
  return Vector4{};
}

std::shared_ptr<Texture> Material::GetTexture(int id) const {
  // An entry in the material ends the search even when its pointer is null, so the global texture
  // is not consulted.
  if (const auto* t = m_props.FindTexture(id)) return *t;
  if (const auto* t = Shader::globals().FindTexture(id)) return *t;
  return nullptr;
}

// The result is a borrowed pointer, valid while something still owns the texture.
const Texture* Material::GetTextureRaw(int id) const {
  if (const auto* t = m_props.FindTexture(id)) return t->get();
  if (const auto* t = Shader::globals().FindTexture(id)) return t->get();
  return nullptr;
}

}  // namespace ovalon
