/*
 * Places the turbo effects from the measurements of a new body. Offsets are worked out in the
 * body's own frame and then turned into world positions, so the fit holds wherever the car stands
 * and whichever way it faces. The tail-light texture is shared by all instances and reaches the
 * glow through the material.
 */
#include "game/spawning/TurboParticles.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "game/customization/CarBody.h"
#include "game/presentation/ShaderIDs.h"

namespace ovalon {

void TurboParticles::OnBodyChange(const CarBody& body) {
  Transform* frame = body.transform();
  const Bounds bounds = body.bounds();
  const Vector3 size = bounds.size();
  // The glow comes off the back of the body, across its width at tail-light height.
  if (particleSystemRenderer) {
    Transform* glow = particleSystemRenderer->transform();
    // For a body 1 m high whose bottom is at 0.2, the glow sits at 0.75, on the rear face.
    glow->SetPosition(frame->TransformPoint({bounds.center.x, bounds.min().y + size.y * 0.55f, bounds.min().z}));
    glow->SetRotation(frame->rotation() * Quaternion::Euler(0, 180, 0));
    particleSystemRenderer->shape.type = ParticleSystemShapeType::Box;
    particleSystemRenderer->shape.boxSize = {size.x * 0.8f, size.y * 0.2f, 0.05f};
    if (material) particleSystemRenderer->material = material;
  }
  // A spray at each wheel, on the road under it.
  const int wheels = body.wheelCount();
  for (int i = 0; i < static_cast<int>(wheelParticles.size()); ++i) {
    Transform* spray = wheelParticles[static_cast<size_t>(i)];
    if (!spray) continue;
    // Sprays beyond the body's wheel count get no wheel and are switched off; a later body with
    // more wheels switches them on again.
    const Transform* wheel = i < wheels ? body.wheels[static_cast<size_t>(i)] : nullptr;
    if (!wheel) {
      spray->gameObject()->SetActive(false);
      continue;
    }
    Vector3 local = frame->InverseTransformPoint(wheel->position());
    // Zero is the height of the body frame's origin, so the wheel's own height drops out.
    local.y = 0.0f;
    spray->SetPosition(frame->TransformPoint(local));
    spray->gameObject()->SetActive(true);
  }
  // The wave wraps the car.
  if (boostWave) {
    boostWave->SetPosition(frame->TransformPoint(bounds.center));
    // A body 1.8 wide, 1.2 high and 4 long gives a wave 4.5 across and 7.5 deep.
    const float s = std::max(size.x, size.y) * kWaveScale;
    boostWave->SetLocalScale({s, s, size.z + kWaveExtraDepth});
  }
}

void TurboParticles::OnTailLightChange() {
  if (material && tailLightTexture) material->SetTexture(ShaderIDs::MainTex, tailLightTexture);
}

void TurboParticles::OnDestroy() {
  // The material is shared and may outlive this behaviour, so its hold on the texture ends here.
  if (material) material->SetTexture(ShaderIDs::MainTex, nullptr);
}

}  // namespace ovalon
