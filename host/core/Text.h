// Fixed-size Windows-1251 texts: bounded copies and formatting that never overflow.
#pragma once

#include <stddef.h>

// Copies text into out; false (out left empty) when it does not fit with its NUL.
bool CopyText(char* out, size_t capacity, const char* text);
// Appends text; false (out unchanged) when the result would not fit.
bool AppendText(char* out, size_t capacity, const char* text);
// snprintf into out; false when the result was cut.
bool FormatText(char* out, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Length of a text held in a field of width bytes that may lack its NUL.
size_t FieldLength(const char* field, size_t width);

// The letter case Windows ignores in file names and searches, for one
// Windows-1251 character: upper-case Latin and Cyrillic letters become lower case.
unsigned char FoldCase(unsigned char c);
