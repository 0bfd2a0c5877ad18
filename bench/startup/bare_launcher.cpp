// The reference for the launcher's first picture: a bare SDL2 program linked with the game's own
// libraries (so that the same libraries load before it starts) that opens a window of the
// launcher's size and shows one plain picture through the window's surface, as the launcher
// shows its own. It prints the monotonic clock, in nanoseconds, right after that picture is shown.

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <SDL.h>

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 374;
    const int height = argc > 2 ? std::atoi(argv[2]) : 406;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bare_launcher: %s\n", SDL_GetError());
        return 1;
    }
    // A plain surface, as the launcher's: not a texture that a graphics driver must load for.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) {
        std::fprintf(stderr, "bare_launcher: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xD4, 0xD0, 0xC8));
    SDL_UpdateWindowSurface(window);
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
