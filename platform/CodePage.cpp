/*
 * Converts text between Windows-1251 and UTF-16 or UTF-8 without using the system's code page
 * tables. Bytes below 0x80 map to themselves, and 0xC0..0xFF map to U+0410..U+044F by arithmetic.
 * Bytes 0x80..0xBF go through HighHalf, and FromCodePoint runs the same rules backwards with a
 * linear search of that table. Conversions into Windows-1251 are all or nothing: an unmappable
 * character or a full buffer leaves an empty string and returns false.
 */
#include "CodePage.h"

#include <stdint.h>

namespace platform {
namespace {

// Windows-1251 bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
// 0x98 is unassigned and kept as U+0098, as Windows does.
const char16_t HighHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// -1 when the character has no Windows-1251 form.
int FromCodePoint(uint32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    // For example, U+0416 becomes 0xC0 + 6 = 0xC6.
    if (u >= 0x0410 && u <= 0x044F) return static_cast<int>(0xC0 + (u - 0x0410));
    for (int i = 0; i < 64; ++i) {
        if (HighHalf[i] == u) return 0x80 + i;
    }
    return -1;
}

// The input is a single UTF-16 unit, so the output is at most three bytes: U+0416 gives 0xD0 0x96.
void AppendUtf8(std::string& out, char16_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Decodes one UTF-8 sequence at *p; returns 0xFFFFFFFF on a malformed one.
uint32_t NextUtf8(const unsigned char*& p) {
    unsigned char c = *p++;
    if (c < 0x80) return c;
    // A lead byte in 0x80..0xBF is a continuation byte in lead position and counts as malformed.
    int more = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
    if (more < 0) return 0xFFFFFFFF;
    // The mask keeps the lead byte's payload bits: 0x1F for two-byte, 0x0F for three-byte and 0x07
    // for four-byte sequences. For D0 96 this gives 0x10, then (0x10 << 6) | 0x16 = 0x416.
    uint32_t u = c & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        // A NUL where a continuation byte should be also fails here, and p is not moved past it.
        if ((*p & 0xC0) != 0x80) return 0xFFFFFFFF;
        u = (u << 6) | (*p++ & 0x3F);
    }
    return u;
}

}  // namespace

char16_t Utf16FromCp1251(unsigned char c) {
    if (c < 0x80) return c;
    if (c >= 0xC0) return static_cast<char16_t>(0x0410 + (c - 0xC0));
    return HighHalf[c - 0x80];
}

std::u16string Utf16FromCp1251(const char* text) {
    std::u16string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        out += Utf16FromCp1251(*p);
    }
    return out;
}

std::string Utf8FromCp1251(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        AppendUtf8(out, Utf16FromCp1251(*p));
    }
    return out;
}

bool Cp1251FromUtf16(const char16_t* text, char* out, size_t capacity) {
    if (capacity == 0) return false;
    size_t n = 0;
    for (; *text; ++text) {
        int c = FromCodePoint(*text);
        // The n + 1 test keeps room for the terminator: with capacity 4, three characters fit and
        // a fourth fails the whole conversion.
        if (c < 0 || n + 1 >= capacity) {
            out[0] = '\0';
            return false;
        }
        out[n++] = static_cast<char>(c);
    }
    out[n] = '\0';
    return true;
}

bool Cp1251FromUtf8(const char* text, char* out, size_t capacity) {
    if (capacity == 0) return false;
    size_t n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        // A malformed sequence or a code point above U+FFFF gets -1 from FromCodePoint, which
        // fails the conversion.
        int c = FromCodePoint(NextUtf8(p));
        if (c < 0 || n + 1 >= capacity) {
            out[0] = '\0';
            return false;
        }
        out[n++] = static_cast<char>(c);
    }
    out[n] = '\0';
    return true;
}

}  // namespace platform
