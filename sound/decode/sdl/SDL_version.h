/* Recent enough for SDL_strtokr, which the shim provides. */
#include "SDL.h"
#define SDL_VERSION_ATLEAST(x, y, z) 1
