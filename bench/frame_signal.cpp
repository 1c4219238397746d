// Preloaded into a window program under measurement: each time it shows a
// frame of its window surface, one byte goes to the fd named by
// DUVO_BENCH_FRAME_FD, so the bench can tell when the first frame is out
// without looking at the screen. The program itself is unchanged.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

struct SDL_Window;

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
    using Update = int (*)(SDL_Window*);
    static const Update real = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
    static const int fd = [] {
        const char* value = std::getenv("DUVO_BENCH_FRAME_FD");
        return value ? std::atoi(value) : -1;
    }();
    const int result = real ? real(window) : -1;
    if (fd >= 0) {
        const char frame = 'F';
        [[maybe_unused]] const ssize_t written = write(fd, &frame, 1);
    }
    return result;
}
