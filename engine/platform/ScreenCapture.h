#pragma once
// The screen drawn on the CPU: every camera without a target texture (in depth order) rendered by the
// rasterizer into an image of the screen's size, with its particle systems as camera-facing quads, then the
// UI canvases. Headless runs take their screenshots this way; in the window it gives the same picture the
// GL renderer draws, within the differences of the two rasterizers.
#include "engine/platform/ImageFile.h"

namespace ovalon {

class ScreenCapture {
 public:
  // Fills `out` with Screen::width() x Screen::height() pixels (black where nothing draws).
  static void Render(PixelImage& out);
};

}  // namespace ovalon
