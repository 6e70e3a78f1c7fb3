#pragma once
// A linked GLSL program and what the renderer needs to feed it: the engine's own uniforms (matrices,
// camera, flags) by fixed slot, and every uniform named like a material property ("_Color", "_MainTex",
// "_LightDirection", ...) by property id, so a material's values reach any program without glue code.
//
// Vertex attributes: 0 position (vec3), 1 normal (vec3), 2 uv (vec2), 3 colour (vec4).
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/GL.h"

namespace ovalon {

enum class GLBuiltinUniform {
  ObjectToWorld,    // mat4 ovalon_ObjectToWorld
  MatrixVP,         // mat4 ovalon_MatrixVP
  NormalMatrix,     // mat3 ovalon_NormalMatrix (inverse transpose of the model matrix)
  CameraPosition,   // vec3 ovalon_CameraPosition
  VertexColor,      // float ovalon_VertexColor: 1 multiplies by the vertex colours, 0 ignores them
  MainTexST,        // vec4 _MainTex_ST: uv * xy + zw
  Count
};

class GLProgram {
 public:
  struct PropertyUniform {
    int propertyId = 0;
    GLint location = -1;
    GLenum type = 0;   // GL_FLOAT, GL_FLOAT_VEC2/3/4, GL_SAMPLER_2D
    int textureUnit = -1;
  };

  GLProgram() = default;
  ~GLProgram();
  GLProgram(const GLProgram&) = delete;
  GLProgram& operator=(const GLProgram&) = delete;

  // Compiles and links; on failure logs the driver's message and returns false (the program stays empty).
  bool Build(std::string_view name, const char* vertexSource, const char* fragmentSource);
  bool valid() const { return m_program != 0; }
  GLuint id() const { return m_program; }
  const std::string& name() const { return m_name; }

  GLint builtin(GLBuiltinUniform u) const { return m_builtins[static_cast<int>(u)]; }
  const std::vector<PropertyUniform>& properties() const { return m_properties; }
  // The uniform of a material property, or null when the program does not use it.
  const PropertyUniform* FindProperty(int propertyId) const;
  int textureUnits() const { return m_textureUnits; }

  void Release();

 private:
  void Reflect();

  std::string m_name;
  GLuint m_program = 0;
  GLint m_builtins[static_cast<int>(GLBuiltinUniform::Count)] = {-1, -1, -1, -1, -1, -1};
  std::vector<PropertyUniform> m_properties;
  int m_textureUnits = 0;
};

}  // namespace ovalon
