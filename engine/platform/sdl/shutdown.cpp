#include <SDL.h>
#include <SDL_image.h>

#include "engine/platform/sdl/desktop.h"

namespace engine::sdl {

void shutDown() {
    // The sound device was closed by its owner; the image codecs go next,
    // then SDL itself, which closes its D-Bus connection and the display.
    IMG_Quit();
    SDL_Quit();
}

}  // namespace engine::sdl
