// The floor for the window program's start: SDL's video initialised, a window
// of the viewer's size opened, and one frame of its surface shown. Then it
// waits to be ended, as the viewer would wait for a key; with --once it ends
// by itself, for a measure of its memory. Only one window size is measured:
// the viewer's default on the bench's 1920x1080 display.
#include <SDL.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool once = argc == 2 && std::strcmp(argv[1], "--once") == 0;
    // The cheapest window surface on X11: a shared-memory image, no GL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench-window-floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("DuvoRead floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 960, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) {
        std::fprintf(stderr, "bench-window-floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0xAA));
    SDL_UpdateWindowSurface(window);
    SDL_Event event;
    if (once) {
        // Long enough for the display server to take the frame.
        SDL_Delay(200);
    } else {
        while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
