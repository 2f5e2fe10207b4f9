// The game's process entry: the program's folder becomes the current
// directory, since the game opens its pictures and sounds relative to it.
#include <SDL.h>
#include <unistd.h>

#include "platform/core/core.h"

int main(int argc, char** argv) {
    char* base = SDL_GetBasePath();
    if (base != nullptr) {
        if (chdir(base) != 0) {
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "cannot enter the program's folder %s", base);
        }
        SDL_free(base);
    }
    return PlatRunGame(argc, argv);
}
