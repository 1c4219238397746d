#include "platform/window/screen_painter.h"

#include <cstring>
#include <memory>

#include "platform/window/sharp_scale.h"
#include "platform/window/window_geometry.h"

namespace duvo {
namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Our pixels are SDL's RGB888; wrapping them costs no copy.
SurfacePtr WrapImage(RgbImage& image) {
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width_px, image.height_px, 32,
                                                         image.width_px * int{sizeof(RgbPixel)},
                                                         SDL_PIXELFORMAT_RGB888));
}

}  // namespace

bool PaintScreen(const RgbImage& screen, SDL_Surface& target) {
    if (SDL_FillRect(&target, nullptr, SDL_MapRGB(target.format, 0, 0, 0)) != 0) return false;
    const PixelRect viewport = LetterboxViewport({target.w, target.h});
    if (viewport.width_px == 0 || viewport.height_px == 0) return true;

    RgbImage prescaled = Prescale(screen, PrescaleFactorsFor({screen.width_px, screen.height_px},
                                                             {viewport.width_px, viewport.height_px}));
    const SurfacePtr source = WrapImage(prescaled);
    if (!source) return false;
    SDL_Rect destination{viewport.x_px, viewport.y_px, viewport.width_px, viewport.height_px};
    if (target.format->format == SDL_PIXELFORMAT_RGB888)
        return SDL_SoftStretchLinear(source.get(), nullptr, &target, &destination) == 0;

    // The linear stretch works only between surfaces of one 32-bit format;
    // a window in any other format gets the stretched picture converted.
    const SurfacePtr stage(
        SDL_CreateRGBSurfaceWithFormat(0, viewport.width_px, viewport.height_px, 32, SDL_PIXELFORMAT_RGB888));
    return stage && SDL_SoftStretchLinear(source.get(), nullptr, stage.get(), nullptr) == 0 &&
           SDL_BlitSurface(stage.get(), nullptr, &target, &destination) == 0;
}

RgbImage ReadSurface(SDL_Surface& surface) {
    RgbImage image(surface.w, surface.h);
    const SurfacePtr converted(SDL_ConvertSurfaceFormat(&surface, SDL_PIXELFORMAT_RGB888, 0));
    if (!converted || SDL_LockSurface(converted.get()) != 0) return image;
    for (int y = 0; y < surface.h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(converted->pixels) + std::size_t(y) * converted->pitch;
        std::memcpy(&image.At(0, y), row, std::size_t(surface.w) * sizeof(RgbPixel));
    }
    SDL_UnlockSurface(converted.get());
    return image;
}

}  // namespace duvo
