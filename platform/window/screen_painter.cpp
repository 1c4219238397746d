/*
 * Paints a picture onto an SDL surface and reads a surface back as a picture. Painting finds the
 * viewport and has a scaler make its rows one at a time, either straight in the surface or through
 * a one-row buffer that SDL converts. Reading has SDL convert the whole surface first and then
 * copies the rows out. Both step through surface rows by pitch, which may be more bytes than the
 * pixels need.
 */
#include "platform/window/screen_painter.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/window/sharp_scale.h"
#include "platform/window/window_geometry.h"

namespace duvo {
namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

bool PaintScreen(const RgbImage& screen, SDL_Surface& target) {
    // Clearing the whole surface also removes what an earlier viewport of another size left in the
    // bars.
    if (SDL_FillRect(&target, nullptr, SDL_MapRGB(target.format, 0, 0, 0)) != 0) return false;
    const PixelRect viewport = LetterboxViewport({target.w, target.h});
    // With no room for a picture, the black surface is the finished result and counts as success.
    if (viewport.width_px == 0 || viewport.height_px == 0) return true;

    const SharpBilinearScaler scaler({screen.width_px, screen.height_px}, {viewport.width_px, viewport.height_px});
    if (SDL_MUSTLOCK(&target) && SDL_LockSurface(&target) != 0) return false;
    // Rows are scaled straight into the surface when it is in our own pixel
    // layout, as window surfaces normally are; any other layout gets each
    // row converted.
    const bool sameLayout = target.format->format == SDL_PIXELFORMAT_RGB888;
    // One row is enough, since each is converted before the next is scaled over it.
    std::vector<RgbPixel> converted(sameLayout ? 0 : static_cast<std::size_t>(viewport.width_px));
    for (int y = 0; y < viewport.height_px; ++y) {
        // Pitch counts bytes, so the row's address is worked out in bytes before it is used as
        // pixels.
        auto* const row = static_cast<std::uint8_t*>(target.pixels) +
                          static_cast<std::size_t>(viewport.y_px + y) * static_cast<std::size_t>(target.pitch);
        if (sameLayout) {
            scaler.ScaleRow(screen, y, reinterpret_cast<RgbPixel*>(row) + viewport.x_px);
            continue;
        }
        scaler.ScaleRow(screen, y, converted.data());
        SDL_ConvertPixels(viewport.width_px, 1, SDL_PIXELFORMAT_RGB888, converted.data(),
                          viewport.width_px * int{sizeof(RgbPixel)}, target.format->format,
                          row + static_cast<std::size_t>(viewport.x_px) * target.format->BytesPerPixel, target.pitch);
    }
    if (SDL_MUSTLOCK(&target)) SDL_UnlockSurface(&target);
    return true;
}

RgbImage ReadSurface(SDL_Surface& surface) {
    RgbImage image(surface.w, surface.h);
    const SurfacePtr converted(SDL_ConvertSurfaceFormat(&surface, SDL_PIXELFORMAT_RGB888, 0));
    // On failure the caller gets a picture of the surface's size with every pixel zero, the same
    // as black.
    if (!converted || SDL_LockSurface(converted.get()) != 0) return image;
    for (int y = 0; y < surface.h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(converted->pixels) + std::size_t(y) * converted->pitch;
        std::memcpy(&image.At(0, y), row, std::size_t(surface.w) * sizeof(RgbPixel));
    }
    SDL_UnlockSurface(converted.get());
    return image;
}

}  // namespace duvo
