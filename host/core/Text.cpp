/*
 * Bounded text helpers for fixed char buffers, each returning false instead of writing past
 * capacity, and the case folding used by pattern matching.
 */
#include "Text.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

bool CopyText(char* out, size_t capacity, const char* text) {
    if (capacity == 0) return false;
    size_t length = strlen(text);
    // A text that does not fit leaves an empty string, not a truncated one.
    if (length >= capacity) {
        out[0] = '\0';
        return false;
    }
    memcpy(out, text, length + 1);
    return true;
}

bool AppendText(char* out, size_t capacity, const char* text) {
    // FieldLength bounds the scan, so an out buffer without a NUL counts as full and nothing is
    // appended.
    size_t used = FieldLength(out, capacity);
    size_t length = strlen(text);
    // length must be smaller than the free bytes so that the NUL still fits.
    if (used >= capacity || length >= capacity - used) return false;
    memcpy(out + used, text, length + 1);
    return true;
}

bool FormatText(char* out, size_t capacity, const char* format, ...) {
    if (capacity == 0) return false;
    va_list args;
    va_start(args, format);
    int written = vsnprintf(out, capacity, format, args);
    va_end(args);
    // vsnprintf returns the full length it wanted; capacity or more means the output was cut,
    // which counts as failure even though out holds the truncated text.
    return written >= 0 && static_cast<size_t>(written) < capacity;
}

size_t FieldLength(const char* field, size_t width) {
    const void* end = memchr(field, '\0', width);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - field) : width;
}

unsigned char FoldCase(unsigned char c) {
    // Latin A to Z and the 0xC0..0xDF range fold by adding 0x20.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF))
        return static_cast<unsigned char>(c + 0x20);
    // Upper-case letters of the 0x80..0xBF half and their lower-case partners.
    static const unsigned char Upper[] = {0x80, 0x81, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0xA1,
                                          0xA3, 0xA5, 0xA8, 0xAA, 0xAF, 0xB2, 0xBD};
    static const unsigned char Lower[] = {0x90, 0x83, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xA2,
                                          0xBC, 0xB4, 0xB8, 0xBA, 0xBF, 0xB3, 0xBE};
    // A character found in Upper maps to the entry at the same index in Lower; any other character
    // comes back unchanged.
    for (size_t i = 0; i < sizeof Upper; ++i) {
        if (c == Upper[i]) return Lower[i];
    }
    return c;
}
