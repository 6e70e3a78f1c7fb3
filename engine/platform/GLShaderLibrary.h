#pragma once
// The GPU forms of the shaders the game names. A GPU form is GLSL 3.30 source; uniforms named like material
// properties ("_Color", "_MainTex", "_Glow") are fed from the material, falling back on the global shader
// properties. The fixed state (queue, blending, depth, culling, which of texture / colour / vertex colour
// apply) comes from the shader's CPU form when it has one, so both renderers agree, else from the GPU form.
//
// Built in: "Standard" (lit: directional light, three-colour ambient and floodlight, texture x colour), "Unlit/Texture",
// "Unlit/Color", "Unlit/Transparent" (unlit), "Sprites/Default" (vertex colour x texture x colour; also
// what particles and the UI draw with). A shader with no GPU form draws with the unlit one.
#include <string>
#include <string_view>

#include "engine/render/CpuProgram.h"

namespace ovalon {

struct GLShaderForm {
  std::string name;  // for messages
  std::string vertexSource;
  std::string fragmentSource;
  // Used only when the shader has no CPU form.
  int renderQueue = RenderQueue::Geometry;
  BlendMode blend = BlendMode::Opaque;
  bool zWrite = true;
  DepthTest zTest = DepthTest::LessEqual;
  CullMode cull = CullMode::Back;
  bool useMainTexture = true;
  bool useMainColor = true;
  bool useVertexColor = false;
};

// The fixed state of a draw, whichever form it came from.
struct GLDrawState {
  BlendMode blend = BlendMode::Opaque;
  bool zWrite = true;
  DepthTest zTest = DepthTest::LessEqual;
  CullMode cull = CullMode::Back;
  bool useMainTexture = true;
  bool useMainColor = true;
  bool useVertexColor = false;
};

class GLShaderLibrary {
 public:
  // Adds or replaces the GPU form of `name` (and declares the shader when it is not known yet). Programs
  // are built by each renderer the first time they are drawn with.
  static void Register(std::string_view name, GLShaderForm form);
  // The GPU form of `name`: its own, else the built-in unlit form. Forms live as long as the program (a
  // replaced form stays valid), so renderers may key their programs by the form's address.
  static const GLShaderForm* Find(std::string_view name);
  // True when `name` has a GPU form of its own.
  static bool Has(std::string_view name);
  // Bumped by every Register (renderers rebuild what changed).
  static int generation();

  // The built-in sources, for forms that reuse them. The standard vertex stage hands on vUV, vColor,
  // vNormal (world) and vWorld (the world position).
  static const char* StandardVertexSource();
  // GLSL functions of the scene's light, to paste after a fragment source's #version line:
  // ovalon_Ambient(n), ovalon_Flood(n, world) and ovalon_Light(n, world) (all three, unclamped).
  static const char* LightingSource();
  static const char* LitFragmentSource();
  static const char* UnlitFragmentSource();
  static const char* VertexColorFragmentSource();
};

}  // namespace ovalon
