/*
 * Compiles and links a vertex and fragment shader pair, then asks the driver which uniforms the
 * linked program uses. Build drives the work: it releases the old program, compiles, links and
 * calls Reflect, which sorts the uniforms into built-ins with fixed slots and properties looked up
 * by id. The GL calls need a current context.
 */
#include "engine/platform/GLProgram.h"

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Shader.h"

namespace ovalon {

namespace {

GLuint Compile(GLenum kind, const char* source, std::string_view programName) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
    Log::Error(std::string("GL: ") + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader of \"" +
               std::string(programName) + "\" does not compile: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLProgram::~GLProgram() { Release(); }

void GLProgram::Release() {
  if (m_program) glDeleteProgram(m_program);
  m_program = 0;
  m_properties.clear();
  m_textureUnits = 0;
  for (GLint& b : m_builtins) b = -1;
}

bool GLProgram::Build(std::string_view name, const char* vertexSource, const char* fragmentSource) {
  // The old program goes first, so a failed build leaves the object empty, not holding the
  // previous shaders.
  Release();
  m_name = std::string(name);
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, name);
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragmentSource, name) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  // Attribute locations take effect at link time, so they are bound before glLinkProgram.
  glBindAttribLocation(p, 0, "ovalon_Position");
  glBindAttribLocation(p, 1, "ovalon_Normal");
  glBindAttribLocation(p, 2, "ovalon_UV");
  glBindAttribLocation(p, 3, "ovalon_Color");
  glLinkProgram(p);
  // Still attached, the shaders are only marked here; GL frees them along with the program, on a
  // failed link too.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log - 1, nullptr, log);
    Log::Error("GL: program \"" + m_name + "\" does not link: " + log);
    glDeleteProgram(p);
    return false;
  }
  m_program = p;
  Reflect();
  return true;
}

void GLProgram::Reflect() {
  // The index is the slot in m_builtins, so the order must follow GLBuiltinUniform; the assert
  // checks only the count.
  static const char* const kBuiltinNames[] = {"ovalon_ObjectToWorld", "ovalon_MatrixVP", "ovalon_NormalMatrix",
                                              "ovalon_CameraPosition", "ovalon_VertexColor", "_MainTex_ST"};
  static_assert(sizeof kBuiltinNames / sizeof kBuiltinNames[0] == static_cast<int>(GLBuiltinUniform::Count));
  glUseProgram(m_program);
  GLint count = 0;
  glGetProgramiv(m_program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[256] = {};
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(m_program, static_cast<GLuint>(i), sizeof name - 1, nullptr, &size, &type, name);
    GLint location = glGetUniformLocation(m_program, name);
    // Members of uniform blocks are active but have no location of their own.
    if (location < 0) continue;
    bool builtin = false;
    for (int b = 0; b < static_cast<int>(GLBuiltinUniform::Count); ++b)
      if (std::strcmp(name, kBuiltinNames[b]) == 0) {
        m_builtins[b] = location;
        builtin = true;
      }
    // _MainTex_ST starts with an underscore too, but as a built-in it is not listed as a property.
    if (builtin || name[0] != '_') continue;
    PropertyUniform u;
    u.propertyId = Shader::PropertyToID(name);
    u.location = location;
    u.type = type;
    if (type == GL_SAMPLER_2D) {
      // Units go out in the order samplers are found: 0, 1, 2. glUniform1i writes to the program
      // in use, hence the glUseProgram above.
      u.textureUnit = m_textureUnits++;
      glUniform1i(location, u.textureUnit);
    }
    m_properties.push_back(u);
  }
  glUseProgram(0);
}

// The pointer goes stale at the next Build or Release, which clear the list.
const GLProgram::PropertyUniform* GLProgram::FindProperty(int propertyId) const {
  for (const PropertyUniform& u : m_properties)
    if (u.propertyId == propertyId) return &u;
  return nullptr;
}

}  // namespace ovalon
