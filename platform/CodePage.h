// Windows-1251 <-> UTF-16 / UTF-8. Every text inside the system is Windows-1251;
// these are the only crossings to the OS, never through the ANSI code page.
#pragma once

#include <stddef.h>
#include <string>

namespace platform {

// UTF-16 form of one Windows-1251 byte, and of a text. Every byte has one.
char16_t Utf16FromCp1251(unsigned char c);
std::u16string Utf16FromCp1251(const char* text);
std::string Utf8FromCp1251(const char* text);

// False when a character has no Windows-1251 form or the text (with its NUL)
// does not fit in capacity bytes; out is then left empty.
bool Cp1251FromUtf16(const char16_t* text, char* out, size_t capacity);
bool Cp1251FromUtf8(const char* text, char* out, size_t capacity);

}  // namespace platform
