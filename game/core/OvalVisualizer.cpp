#include "game/core/OvalVisualizer.h"

namespace ovalon {

void OvalVisualizer::Start() {}
void OvalVisualizer::Update() {}

}  // namespace ovalon
