#pragma once
// The turbo's full-screen effect on the game camera's picture: the picture is stretched out from its centre,
// darkened towards the edges and streaked, fading in as the boost starts and out as it ends. The strength
// reaches the picture through the global shader floats "_TurboStretchIntensity" and "_TurboVignetteIntensity"
// and the streak texture "_EffectTex".
//
// A camera with a target texture gets the picture reworked on the CPU; the window's camera (whose picture is
// on the GPU) shows the streaks and the vignette through `overlay`, a quad just in front of the camera.
#include <memory>

#include "engine/render/ImageEffect.h"

namespace ovalon {

class Material;
class MeshRenderer;
class Texture;

enum class FadeState { None = 0, In = 1, Out = 2 };

class TurboStretch : public ImageEffect {
 public:
  float stretchIntensity = 0.2f;
  float vignetteIntensity = 0.5f;
  float overallIntensity = 1.0f;
  // The streaks (scene data; a generated one by default).
  std::shared_ptr<Texture> texture;
  float maxTime = 0.2f;
  FadeState fadeState = FadeState::None;
  // Optional: the quad in front of the window's camera.
  MeshRenderer* overlay = nullptr;

  // The pass's CPU program (registered on first use).
  static constexpr const char* kShaderName = "Ovalon/TurboStretch";
  static void RegisterShader();
  // A streak texture: dark streaked edges round a clear middle (alpha carries the strength).
  static std::shared_ptr<Texture> MakeStreakTexture(int size = 64);

  // Shows the streaks and the vignette on this quad in front of the window's camera. Its material gets the
  // streaks and a colour at once, so that the first showing in a run only replaces values.
  void SetOverlay(MeshRenderer* quad);

  // Fades the effect in over t seconds (from nothing when it was off).
  void FadeIn(float t);
  // Fades it out over t seconds; it switches itself off at the end.
  void FadeOut(float t);
  // One frame of the fade (unscaled seconds); the image pass calls it with the frame's time.
  void Advance(float unscaledSeconds);

  void Awake() override;
  void OnDisable() override;
  void OnRenderImage(Camera& camera, RenderTexture* picture) override;

 private:
  void FitOverlay(const Camera& camera) const;
  std::shared_ptr<Material> m_material;
};

}  // namespace ovalon
