#pragma once
// A full-screen pass on a camera's finished picture. An enabled ImageEffect on a camera's object is called
// right after that camera has drawn, every frame the camera renders, in the order the effects were enabled.
// `picture` is the camera's target texture, which the effect may rework in place (Graphics::Blit through a
// material into a temporary target and back); for the window's camera it is null, as that picture lives on
// the GPU: an effect then works through what the window draws anyway (an overlay in front of the camera).
// Headless runs call the effects too, so an effect that fades over time ends on the same frame as in the
// window.
#include "engine/core/Behaviour.h"

namespace ovalon {

class Camera;
class RenderTexture;

class ImageEffect : public Behaviour {
 public:
  virtual void OnRenderImage(Camera& camera, RenderTexture* picture) = 0;

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;
  void OnDestroyInternal() override;
};

}  // namespace ovalon
