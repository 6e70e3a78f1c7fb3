#include "game/spawning/TurboStretch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sampler.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "game/presentation/ShaderIDs.h"

namespace ovalon {

namespace {

// The CPU pass: each pixel samples the picture nearer the centre the further out it lies (the stretch),
// then the edges darken (the vignette) and take the streaks.
void StretchFragment(const DrawState& s, const FragmentSpan& span, Color32* out) {
  const float stretch = s.user[0];
  const float vignette = s.user[1];
  const Texture* picture = s.mainTexture;
  const Texture* streaks = s.userTexture[0];
  const Sampler source = picture ? Sampler(*picture) : Sampler();
  const Sampler effect = streaks ? Sampler(*streaks) : Sampler();
  for (int i = 0; i < span.count; ++i) {
    const Vector2 uv = span.uv[i];
    const float dx = uv.x - 0.5f, dy = uv.y - 0.5f;
    const float r2 = std::min(1.0f, (dx * dx + dy * dy) * 2.0f);
    const float pull = 1.0f - stretch * r2;
    Color c = picture ? Color::FromColor32(source.Sample(0.5f + dx * pull, 0.5f + dy * pull)) : Color::black();
    const float dark = 1.0f - vignette * r2;
    c = Color{c.r * dark, c.g * dark, c.b * dark, 1.0f};
    if (streaks) {
      const Color e = Color::FromColor32(effect.Sample(uv.x, uv.y));
      const float a = Mathf::Clamp01(e.a * vignette * 2.0f);
      c = Color{c.r + (e.r - c.r) * a, c.g + (e.g - c.g) * a, c.b + (e.b - c.b) * a, 1.0f};
    }
    out[i] = c.ToColor32();
  }
}

// The pass's property ids, looked up once with the shader (the first look-up of a name stores the name).
struct StretchIds {
  int stretch, vignette, effect;
};
const StretchIds& Ids() {
  static const StretchIds ids{Shader::PropertyToID(ShaderIDs::TurboStretchIntensity),
                              Shader::PropertyToID(ShaderIDs::TurboVignetteIntensity),
                              Shader::PropertyToID(ShaderIDs::EffectTex)};
  return ids;
}

}  // namespace

void TurboStretch::RegisterShader() {
  Ids();
  static const bool registered = [] {
    CpuProgram program;
    program.renderQueue = RenderQueue::Overlay;
    program.zWrite = false;
    program.zTest = DepthTest::Always;
    program.cull = CullMode::Off;
    program.setup = [](const Material& material, DrawState& s) {
      s.user[0] = material.GetFloat(Ids().stretch);
      s.user[1] = material.GetFloat(Ids().vignette);
      s.userTexture[0] = material.GetTextureRaw(Ids().effect);
    };
    program.fragment = StretchFragment;
    ShaderLibrary::Register(kShaderName, std::move(program));
    return true;
  }();
  (void)registered;
}

std::shared_ptr<Texture> TurboStretch::MakeStreakTexture(int size) {
  auto texture = std::make_shared<Texture2D>(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy) / 1.4142136f);
      // Dark streaks: thin rays round the centre, stronger further out; the middle stays clear.
      const float angle = std::atan2(dy, dx);
      const float ray = 0.5f + 0.5f * std::sin(angle * 23.0f) * std::sin(angle * 7.0f + 1.3f);
      const float edge = Mathf::SmoothStep(0.0f, 1.0f, Mathf::InverseLerp(0.35f, 1.0f, r));
      texture->SetPixel(x, y, Color{0, 0, 0, Mathf::Clamp01(edge * (0.3f + 0.4f * ray))});
    }
  texture->SetFilterMode(FilterMode::Bilinear);
  texture->Apply();
  return texture;
}

void TurboStretch::Awake() {
  RegisterShader();
  if (!texture) texture = MakeStreakTexture();
  m_material = std::make_shared<Material>(kShaderName);
  m_material->SetName("Turbo Stretch");
  // Set once here: the pass sets it again every frame it runs (scene data may swap the texture), which then
  // only replaces it.
  m_material->SetTexture(Ids().effect, texture);
  // The strengths' globals read 0 until the first turbo; made here, the fades then only replace them.
  for (int id : {Ids().stretch, Ids().vignette})
    if (!Shader::globals().FindFloat(id)) Shader::SetGlobalFloat(id, 0.0f);
}

void TurboStretch::SetOverlay(MeshRenderer* quad) {
  overlay = quad;
  if (Material* material = overlay ? overlay->material() : nullptr) {
    material->SetMainTexture(texture);
    material->SetColor(Color{1, 1, 1, 0});
  }
}

void TurboStretch::FadeIn(float t) {
  if (!enabled()) overallIntensity = 0.0f;
  maxTime = t;
  SetEnabled(true);
  fadeState = FadeState::In;
}

void TurboStretch::FadeOut(float t) {
  maxTime = t;
  fadeState = FadeState::Out;
}

void TurboStretch::OnDisable() {
  fadeState = FadeState::None;
  if (overlay) overlay->SetEnabled(false);
}

void TurboStretch::Advance(float unscaledSeconds) {
  const float step = maxTime > 0.0f ? unscaledSeconds / maxTime : 1.0f;
  if (fadeState == FadeState::In) {
    overallIntensity += step;
    if (overallIntensity >= 1.0f) {
      overallIntensity = 1.0f;
      fadeState = FadeState::None;
    }
  } else if (fadeState == FadeState::Out) {
    overallIntensity -= step;
    if (overallIntensity < 0.0f) {
      overallIntensity = 0.0f;
      fadeState = FadeState::None;
      SetEnabled(false);
    }
  }
  Shader::SetGlobalFloat(Ids().stretch, stretchIntensity * overallIntensity);
  Shader::SetGlobalFloat(Ids().vignette, vignetteIntensity * overallIntensity);
}

void TurboStretch::FitOverlay(const Camera& camera) const {
  // Just past the near plane, filling the view.
  const float distance = camera.nearClipPlane * 1.5f;
  const float height = camera.orthographic ? camera.orthographicSize * 2.0f
                                           : 2.0f * distance * std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad);
  Transform* t = overlay->transform();
  t->SetLocalPosition({0, 0, distance});
  t->SetLocalScale({height * camera.aspect(), height, 1.0f});
  if (Material* material = overlay->material()) {
    material->SetMainTexture(texture);
    material->SetColor(Color{1, 1, 1, Mathf::Clamp01(vignetteIntensity * overallIntensity * 2.0f)});
  }
}

void TurboStretch::OnRenderImage(Camera& camera, RenderTexture* picture) {
  Advance(Time::unscaledDeltaTime());
  if (!enabled()) return;
  m_material->SetTexture(Ids().effect, texture);
  if (!picture) {
    // The window's camera: the streaks and the vignette in front of it (the stretch needs the picture).
    if (overlay) {
      overlay->SetEnabled(true);
      FitOverlay(camera);
    }
    return;
  }
  if (overlay) overlay->SetEnabled(false);
  std::shared_ptr<RenderTexture> scratch = RenderTexture::GetTemporary(picture->width(), picture->height());
  Graphics::Blit(*picture, scratch.get(), m_material.get());
  Graphics::Blit(*scratch, picture);
  RenderTexture::ReleaseTemporary(scratch);
}

}  // namespace ovalon
