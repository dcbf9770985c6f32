// The sound library's calls, as the view plug-ins make them: standard call,
// decorated names on Windows (fmod.def), plain names natively.
#pragma once

#if defined(_WIN32)
#define F_API __stdcall
#define F_EXPORT
#else
#define F_API
#define F_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FSOUND_STREAM FSOUND_STREAM;
typedef struct FMUSIC_MODULE FMUSIC_MODULE;

// The API level this library implements.
#define FMOD_VERSION 3.75f

// Stream mode flags.
#define FSOUND_LOOP_OFF 0x00000001
#define FSOUND_16BITS 0x00000010
#define FSOUND_STEREO 0x00000040
#define FSOUND_LOADMEMORY 0x00008000
#define FSOUND_MPEGACCURATE 0x00020000

// Channel argument of FSOUND_Stream_Play: any free channel.
#define FSOUND_FREE (-1)

// Mixer kinds: 0..3 pick the nearest sample (speed), 4..7 interpolate (quality).
#define FSOUND_MIXER_AUTODETECT 0
#define FSOUND_MIXER_QUALITY_AUTODETECT 4

// Output kinds for FSOUND_SetOutput, before FSOUND_Init.
#define FSOUND_OUTPUT_NOSOUND 0
#define FSOUND_OUTPUT_WINMM 1

// What FSOUND_GetError tells after a failed call.
enum FMOD_ERRORS {
    FMOD_ERR_NONE = 0,
    FMOD_ERR_BUSY,            // already initialised, or a call that needs it not to be
    FMOD_ERR_UNINITIALIZED,   // FSOUND_Init has not succeeded
    FMOD_ERR_INIT,            // the output device could not be opened
    FMOD_ERR_PLAY,            // no free channel
    FMOD_ERR_OUTPUT_FORMAT,   // the device refused the format
    FMOD_ERR_INVALID_PARAM,   // a null or out-of-range argument, an unknown handle
    FMOD_ERR_FILE_NOTFOUND,   // the file could not be opened
    FMOD_ERR_FILE_FORMAT,     // no decoder accepts the data
    FMOD_ERR_MEMORY,          // out of memory
};

F_EXPORT float F_API FSOUND_GetVersion(void);
F_EXPORT signed char F_API FSOUND_SetOutput(int outputtype);
F_EXPORT signed char F_API FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned int flags);
F_EXPORT void F_API FSOUND_Close(void);
F_EXPORT int F_API FSOUND_GetError(void);
F_EXPORT signed char F_API FSOUND_SetMixer(int mixer);
F_EXPORT signed char F_API FSOUND_SetHWND(void* hwnd);
F_EXPORT int F_API FSOUND_GetDriver(void);
F_EXPORT const char* F_API FSOUND_GetDriverName(int id);

F_EXPORT signed char F_API FSOUND_SetSurround(int channel, signed char surround);
F_EXPORT signed char F_API FSOUND_SetVolumeAbsolute(int channel, int volume);
F_EXPORT signed char F_API FSOUND_IsPlaying(int channel);

// With FSOUND_LOADMEMORY, name is the data's address and length its size in bytes;
// otherwise name is a Windows-1251 path and length is 0.
F_EXPORT FSOUND_STREAM* F_API FSOUND_Stream_OpenFile(const char* name, unsigned int mode,
                                                     int length);
F_EXPORT int F_API FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
F_EXPORT signed char F_API FSOUND_Stream_Stop(FSOUND_STREAM* stream);
F_EXPORT signed char F_API FSOUND_Stream_Close(FSOUND_STREAM* stream);

F_EXPORT FMUSIC_MODULE* F_API FMUSIC_LoadSong(const char* name);
F_EXPORT signed char F_API FMUSIC_PlaySong(FMUSIC_MODULE* song);
F_EXPORT signed char F_API FMUSIC_StopSong(FMUSIC_MODULE* song);
F_EXPORT signed char F_API FMUSIC_FreeSong(FMUSIC_MODULE* song);
F_EXPORT signed char F_API FMUSIC_IsPlaying(FMUSIC_MODULE* song);

#ifdef __cplusplus
}
#endif
