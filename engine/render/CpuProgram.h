#pragma once
// The CPU form of a shader: fixed state (queue, blending, depth, culling) and optional callbacks.
// Without callbacks a program draws main texture x main colour (x vertex colour) through the rasterizer's
// built-in fast paths. Callbacks run per draw (setup), per vertex (vertex) or per run of pixels (fragment),
// never per pixel through an indirect call.
#include <functional>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Material;
class Texture;

enum class BlendMode {
  Opaque,    // replaces colour and alpha
  Alpha,     // colour: src * srcAlpha + dst * (1 - srcAlpha); alpha: srcAlpha + dstAlpha * (1 - srcAlpha)
  Additive,  // colour and alpha: src * srcAlpha + dst, saturating
  Multiply,  // colour and alpha: src * dst (white leaves what lies below unchanged)
};
enum class CullMode { Off, Back, Front };  // clockwise triangles on screen are front faces
enum class DepthTest { Always, Less, LessEqual };

namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
// Queues up to GeometryLast are opaque (drawn front to back); later ones are transparent (back to front).
inline constexpr int GeometryLast = 2500;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

// What a draw runs with, filled from the material and the program before the first vertex.
struct DrawState {
  const Material* material = nullptr;
  Matrix4x4 model, view, projection, modelViewProjection;
  Matrix4x4 normalMatrix;  // inverse transpose of model
  Vector3 cameraPosition;
  const Texture* mainTexture = nullptr;  // null: white
  Vector4 mainTextureST{1, 1, 0, 0};     // uv * (x, y) + (z, w)
  Color color = Color::white();          // multiplies every fragment
  bool useVertexColor = true;
  BlendMode blend = BlendMode::Opaque;
  bool zWrite = true;
  DepthTest zTest = DepthTest::LessEqual;
  CullMode cull = CullMode::Back;
  // Free slots a program's setup fills for its own vertex and fragment functions.
  float user[16] = {};
  Vector4 userVector[4] = {};
  Color userColor[4] = {};
  const Texture* userTexture[4] = {};
};

struct VertexInput {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
  Color color;
};
struct VertexOutput {
  Vector4 clip;  // GL clip space
  Vector2 uv;    // after mainTextureST
  Color color;   // interpolated and handed to the fragment stage
};

// A run of neighbouring pixels on one row, for a fragment function.
struct FragmentSpan {
  int x = 0, y = 0;  // first pixel
  int count = 0;
  const Vector2* uv = nullptr;   // per pixel, interpolated (perspective-correct)
  const Color* color = nullptr;  // per pixel
  const float* depth = nullptr;  // per pixel, [0, 1]
};

struct CpuProgram {
  int renderQueue = RenderQueue::Geometry;
  BlendMode blend = BlendMode::Opaque;
  bool zWrite = true;
  DepthTest zTest = DepthTest::LessEqual;
  CullMode cull = CullMode::Back;
  bool useMainTexture = true;  // sample "_MainTex"
  bool useMainColor = true;    // multiply by "_Color"
  bool useVertexColor = false; // multiply by the mesh's vertex colours

  // Reads material (or global) properties into the state's free slots; may change the state's fixed parts.
  std::function<void(const Material&, DrawState&)> setup;
  // Replaces the default vertex stage (clip = MVP * position, uv with the texture's scale and offset, colour).
  std::function<void(const DrawState&, const VertexInput&, VertexOutput&)> vertex;
  // Replaces the built-in fragment stage: writes `span.count` straight-alpha colours, which are then depth
  // written and blended with the state's blend mode. (A Sampler made once per call samples textures with
  // their wrap and filter modes.)
  std::function<void(const DrawState&, const FragmentSpan&, Color32* out)> fragment;
};

}  // namespace ovalon
