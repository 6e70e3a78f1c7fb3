/*
 * Keeps an effect registered with the render system from enabling until it is disabled or
 * destroyed.
 */
#include "engine/render/ImageEffect.h"

#include "engine/render/RenderSystem.h"

namespace ovalon {

void ImageEffect::OnEnableInternal() { RenderSystem::instance().Add(this); }
void ImageEffect::OnDisableInternal() { RenderSystem::instance().Remove(this); }
void ImageEffect::OnDestroyInternal() { RenderSystem::instance().Remove(this); }

}  // namespace ovalon
