/*
 * Turns each canvas's vertex list into GL draw calls, blended over whatever the framebuffer
 * already holds. Draw fetches the canvases in order, has Ensure build the shader on first use,
 * then walks each canvas's batches with one shared GL state. Buffers are kept between frames under
 * the canvas's address, and a version number decides whether vertices are sent again. Calls need
 * the GL context current, and Shutdown must run before that context goes.
 */
#include "engine/platform/UiRenderer.h"

#include <cmath>

#include "engine/platform/GLRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRenderer.h"

namespace ovalon {

namespace {

// Positions arrive in pixels and are scaled to clip space: on a screen 1920 wide, x = 0 gives -1,
// x = 960 gives 0 and x = 1920 gives 1.
const char* const kVertex = R"(#version 330 core
in vec2 ovalon_Position;
in vec2 ovalon_UV;
in vec4 ovalon_Color;
uniform vec2 ovalon_ScreenSize;
out vec2 vUV;
out vec4 vColor;
void main() {
  gl_Position = vec4(ovalon_Position / ovalon_ScreenSize * 2.0 - 1.0, 0.0, 1.0);
  vUV = ovalon_UV;
  vColor = ovalon_Color;
}
)";

const char* const kFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() {
  fragColor = texture(_MainTex, vUV) * vColor;
}
)";

}  // namespace

bool UiRenderer::Ensure() {
  if (m_program.valid()) return true;
  // A failed build is remembered, so it is not tried again every frame; Shutdown clears the mark.
  if (m_failed) return false;
  if (!m_program.Build("UI", kVertex, kFragment)) {
    m_failed = true;
    return false;
  }
  m_screenSize = glGetUniformLocation(m_program.id(), "ovalon_ScreenSize");
  return true;
}

void UiRenderer::Draw(GLRenderer& renderer, int width, int height) {
  UIRenderer::GetCanvasesInDrawOrder(m_canvases);
  for (auto& [canvas, buffer] : m_buffers) buffer.seen = false;
  if (m_canvases.empty() || !Ensure()) return;

  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: source alpha 0.5 over 1 gives
  // 0.5 + 1 * 0.5 = 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, width, height);
  glUseProgram(m_program.id());
  glUniform2f(m_screenSize, static_cast<float>(width), static_cast<float>(height));
  glActiveTexture(GL_TEXTURE0);
  GLResources& resources = renderer.resources();

  for (Canvas* canvas : m_canvases) {
    const std::vector<UIVertex>& vertices = canvas->vertices();
    if (vertices.empty()) continue;
    auto [it, added] = m_buffers.try_emplace(canvas);
    CanvasBuffer& b = it->second;
    b.seen = true;
    if (added) {
      glGenVertexArrays(1, &b.vao);
      glGenBuffers(1, &b.vbo);
      // The vertex array records the buffer and layout, so this setup runs once per canvas and
      // later frames only bind it.
      glBindVertexArray(b.vao);
      glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
      const GLsizei stride = sizeof(UIVertex);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, position)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, uv)));
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UIVertex, color)));
    }
    glBindVertexArray(b.vao);
    if (b.version != canvas->drawVersion()) {
      const size_t bytes = vertices.size() * sizeof(UIVertex);
      // Binding the vertex array does not restore the GL_ARRAY_BUFFER binding, which the upload
      // calls below write through.
      glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
      if (bytes > b.capacity) {
        // Half as much again is reserved so a slowly growing canvas does not reallocate each time:
        // 1000 bytes reserve 1500.
        b.capacity = bytes + bytes / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.capacity), nullptr, GL_DYNAMIC_DRAW);
      }
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
      b.version = canvas->drawVersion();
      ++m_uploads;
    }
    for (const UIBatch& batch : canvas->batches()) {
      if (!batch.texture || batch.vertexCount < 3) continue;
      if (batch.clip) {
        // The pixels whose centres lie inside the clip rectangle.
        int x0 = static_cast<int>(std::ceil(batch.clipRect.xMin() - 0.5f));
        int y0 = static_cast<int>(std::ceil(batch.clipRect.yMin() - 0.5f));
        int x1 = static_cast<int>(std::ceil(batch.clipRect.xMax() - 0.5f));
        int y1 = static_cast<int>(std::ceil(batch.clipRect.yMax() - 0.5f));
        if (x1 <= x0 || y1 <= y0) continue;
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, x1 - x0, y1 - y0);
      } else {
        // The scissor test stays on from an earlier clipped batch unless it is turned off here.
        glDisable(GL_SCISSOR_TEST);
      }
      glBindTexture(GL_TEXTURE_2D, resources.Texture(*batch.texture, nullptr));
      // Limits the batch to the vertices that exist and to whole triangles: 10 vertices with a
      // batch of 6 from vertex 6 leave 4, of which 3 are drawn.
      int count = std::min(batch.vertexCount, static_cast<int>(vertices.size()) - batch.firstVertex);
      if (count >= 3) glDrawArrays(GL_TRIANGLES, batch.firstVertex, count - count % 3);
    }
  }
  // Scissor and depth mask also apply to glClear, so leaving them set would spoil a later clear.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // A canvas that was not drawn this frame uploads afresh when it returns (it may be a new one at the
  // same address).
  for (auto& [canvas, buffer] : m_buffers)
    if (!buffer.seen) buffer.version = UINT64_MAX;
}

void UiRenderer::Shutdown() {
  for (auto& [canvas, b] : m_buffers) {
    glDeleteVertexArrays(1, &b.vao);
    glDeleteBuffers(1, &b.vbo);
  }
  m_buffers.clear();
  m_program.Release();
  m_failed = false;
}

}  // namespace ovalon
