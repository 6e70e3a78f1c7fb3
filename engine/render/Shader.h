#pragma once
// Shaders by name. Each shader the game names has a CPU form (a CpuProgram, drawn by the rasterizer), a
// GPU form (the window's), or both; ShaderLibrary keeps the registry. Shader also holds property ids and
// the global shader properties every material falls back on.
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/CpuProgram.h"
#include "engine/render/PropertyBlock.h"

namespace ovalon {

class Texture;

class Shader {
 public:
  // The shader registered under `name`, or null.
  static const Shader* Find(std::string_view name);

  // A stable small integer for a property name; the same name always gives the same id.
  static int PropertyToID(std::string_view name);
  static const std::string& PropertyName(int id);

  static void SetGlobalFloat(std::string_view name, float v) { SetGlobalFloat(PropertyToID(name), v); }
  static void SetGlobalFloat(int id, float v);
  static void SetGlobalColor(std::string_view name, Color c) { SetGlobalColor(PropertyToID(name), c); }
  static void SetGlobalColor(int id, Color c);
  static void SetGlobalVector(std::string_view name, Vector4 v) { SetGlobalVector(PropertyToID(name), v); }
  static void SetGlobalVector(int id, Vector4 v);
  static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> t) {
    SetGlobalTexture(PropertyToID(name), std::move(t));
  }
  static void SetGlobalTexture(int id, std::shared_ptr<Texture> t);
  // Missing globals read as 0, transparent black, the zero vector and null.
  static float GetGlobalFloat(std::string_view name);
  static Color GetGlobalColor(std::string_view name);
  static Vector4 GetGlobalVector(std::string_view name);
  static std::shared_ptr<Texture> GetGlobalTexture(std::string_view name);
  static const PropertyBlock& globals();
  // Forgets every global (tests).
  static void ClearGlobals();

  const std::string& name() const { return m_name; }
  int renderQueue() const { return m_cpu ? m_cpu->renderQueue : m_queue; }
  // Null when the shader has no CPU form (the rasterizer then skips what uses it).
  const CpuProgram* cpuProgram() const { return m_cpu.get(); }

 private:
  friend class ShaderLibrary;
  std::string m_name;
  int m_queue = RenderQueue::Geometry;
  std::unique_ptr<CpuProgram> m_cpu;
};

class ShaderLibrary {
 public:
  // Adds the shader or replaces its CPU form. The returned shader lives as long as the program.
  static const Shader& Register(std::string_view name, CpuProgram program);
  // Adds a shader known only to the GPU side (or replaces its queue).
  static const Shader& Declare(std::string_view name, int renderQueue);
};

}  // namespace ovalon
