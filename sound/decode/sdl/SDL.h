/* The few SDL definitions the bundled TiMidity uses, over the C library and
   our own file layer; no SDL is linked. */
#ifndef TEZ_SDL_SHIM_H
#define TEZ_SDL_SHIM_H

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int8_t Sint8;
typedef uint8_t Uint8;
typedef int16_t Sint16;
typedef uint16_t Uint16;
typedef int32_t Sint32;
typedef uint32_t Uint32;
typedef int64_t Sint64;
typedef uint64_t Uint64;
/* Plain C enum, so the values convert to and from int freely. */
typedef enum { SDL_FALSE = 0, SDL_TRUE = 1 } SDL_bool;

#define SDL_INLINE inline
#define SDL_LIL_ENDIAN 1234
#define SDL_BIG_ENDIAN 4321
/* The host is taken to be little-endian, which is why SDL_SwapLE16 and SDL_SwapLE32 below do
   nothing. */
#define SDL_BYTEORDER SDL_LIL_ENDIAN

/* The codes follow a bit layout: the low byte is the sample width in bits, 0x8000 marks signed,
   0x1000 big-endian and 0x0100 floating point; for example, AUDIO_S16MSB is 0x8000 | 0x1000 | 16 =
   0x9010. */
#define AUDIO_U8 0x0008
#define AUDIO_S8 0x8008
#define AUDIO_U16LSB 0x0010
#define AUDIO_S16LSB 0x8010
#define AUDIO_U16MSB 0x1010
#define AUDIO_S16MSB 0x9010
#define AUDIO_S32LSB 0x8020
#define AUDIO_S32MSB 0x9020
#define AUDIO_F32LSB 0x8120
#define AUDIO_F32SYS AUDIO_F32LSB

/* Only the four fields the synthesizer reads are declared. */
typedef struct SDL_AudioSpec {
    int freq;
    Uint16 format;
    Uint8 channels;
    Uint16 samples;
} SDL_AudioSpec;

/* The whence values passed to SDL_RWseek. */
#define RW_SEEK_SET 0
#define RW_SEEK_CUR 1
#define RW_SEEK_END 2

/* A byte source: a file read through the platform layer, or a memory block. */
typedef struct SDL_RWops SDL_RWops;
SDL_RWops* SDL_RWFromFile(const char* file, const char* mode);
/* The size is an int, so a memory block handed over this way is limited to what an int can count. */
SDL_RWops* SDL_RWFromConstMem(const void* data, int size);
size_t SDL_RWread(SDL_RWops* rw, void* ptr, size_t size, size_t count);
Sint64 SDL_RWseek(SDL_RWops* rw, Sint64 offset, int whence);
Sint64 SDL_RWtell(SDL_RWops* rw);
int SDL_RWclose(SDL_RWops* rw);

int SDL_SetError(const char* format, ...);
void SDL_Log(const char* format, ...);
char* SDL_strtokr(char* text, const char* delimiters, char** state);
size_t SDL_strlcpy(char* dst, const char* src, size_t capacity);

/* These map straight onto the C library, with no checks of their own. */
#define SDL_malloc malloc
#define SDL_calloc calloc
#define SDL_free free
#define SDL_memcpy memcpy
#define SDL_memset memset
#define SDL_memcmp memcmp
#define SDL_strlen strlen
#define SDL_strcmp strcmp
#define SDL_strchr strchr
#define SDL_strrchr strrchr
#define SDL_atoi atoi
#define SDL_sin sin
#define SDL_snprintf snprintf

/* The operand is promoted to int before shifting and the cast drops the high bits, so 0x1234
   becomes 0x3412. */
static inline Uint16 SDL_Swap16(Uint16 x) {
    return (Uint16)((x << 8) | (x >> 8));
}
/* Each byte moves to the mirrored position: 0x11223344 becomes 0x44332211. */
static inline Uint32 SDL_Swap32(Uint32 x) {
    return (x << 24) | ((x << 8) & 0x00FF0000u) | ((x >> 8) & 0x0000FF00u) | (x >> 24);
}
#define SDL_SwapLE16(x) (x)
#define SDL_SwapLE32(x) (x)
/* Big-endian values are the ones that need swapping on this little-endian host. */
#define SDL_SwapBE16(x) SDL_Swap16(x)
#define SDL_SwapBE32(x) SDL_Swap32(x)

#ifdef __cplusplus
}
#endif

#endif
