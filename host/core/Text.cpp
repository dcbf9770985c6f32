#include "Text.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

bool CopyText(char* out, size_t capacity, const char* text) {
    if (capacity == 0) return false;
    size_t length = strlen(text);
    if (length >= capacity) {
        out[0] = '\0';
        return false;
    }
    memcpy(out, text, length + 1);
    return true;
}

bool AppendText(char* out, size_t capacity, const char* text) {
    size_t used = FieldLength(out, capacity);
    size_t length = strlen(text);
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
    return written >= 0 && static_cast<size_t>(written) < capacity;
}

size_t FieldLength(const char* field, size_t width) {
    const void* end = memchr(field, '\0', width);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - field) : width;
}
