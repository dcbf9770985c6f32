// The state of the test double of fmod.dll that the player tests load instead of
// the real library: what it was asked, and how it is to answer. Reached through
// its extra export "FakeFmodGetState".
#pragma once

#include <stdint.h>

struct FakeFmodState {
    // How it answers.
    float Version;
    bool InitFails;
    uint32_t PlayMilliseconds;  // how long a stream plays before it ends by itself
    // What it was asked.
    int Inits, Closes;
    int StreamsOpened, StreamsClosed, StreamsStopped;
    unsigned int LastMode;
    int LastLength;
    char LastName[260];  // the path, or the first bytes of the data in memory mode
    int Mixer, Surround, Volume, Channel;
    void* Window;
    int SongsLoaded, SongsPlayed, SongsStopped, SongsFreed;
    char LastSong[260];
};

typedef FakeFmodState* (*FakeFmodStateFn)();
