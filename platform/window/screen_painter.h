#pragma once

// Puts the 640x400 picture on an SDL surface, the window's or any other:
// black bars round the 4:3 viewport (window_geometry.h), the picture scaled
// into it the sharp-bilinear way (sharp_scale.h), all on the CPU, so no GPU
// renderer is needed.

#include <SDL.h>

#include "platform/window/screen_image.h"

namespace duvo {

// False if SDL failed; SDL_GetError() says why.
bool PaintScreen(const RgbImage& screen, SDL_Surface& target);

// The pixels of `surface`, whatever its format.
RgbImage ReadSurface(SDL_Surface& surface);

}  // namespace duvo
