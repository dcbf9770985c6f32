// The first steps of Show in the players that play through the sound library.
#pragma once

#include "sound/api/fmod.h"

inline const char* const MsgOldSoundLibrary = "Недопустимая версия Fmod";
inline const char* const MsgSoundInitError = "FSOUND_Init Error";

// Checks the library's version (3.4 or later) and starts it with 44100 Hz, 32
// software channels and no flags. On failure *message gets the reason.
inline bool StartSoundLibrary(const char** message) {
    if (FSOUND_GetVersion() < 3.4f) {
        *message = MsgOldSoundLibrary;
        return false;
    }
    if (!FSOUND_Init(44100, 32, 0)) {
        *message = MsgSoundInitError;
        return false;
    }
    return true;
}
