// Window-free text handling: encoding detection, decoding to UTF-16, the line
// index, the hex dump of binary entries, and find.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

enum class TextEncoding { Utf8, Utf16Le, Utf16Be, Cp1251, Cp866, Cp1252, HexDump };
const int TextEncodingCount = 7;

// Texts above this are refused; the view would need several times as much memory.
const size_t MaxTextSize = 64u * 1024 * 1024;

// The encoding the bytes most likely are in. A text with NUL bytes outside UTF-16
// is binary: HexDump.
TextEncoding DetectEncoding(const uint8_t* data, size_t size);
const char* EncodingName(TextEncoding encoding);
// Bytes of a byte-order mark that starts the data in this encoding, else 0.
size_t BomSize(const uint8_t* data, size_t size, TextEncoding encoding);

// UTF-16 form of the bytes (byte-order mark left out). Bytes that do not decode
// become U+FFFD.
std::u16string DecodeText(const uint8_t* data, size_t size, TextEncoding encoding);

// A case-folded character, for finding Latin and Cyrillic text in either case.
char16_t FoldCase(char16_t c);

// One hex dump line: offset, up to 16 bytes in hex, the printable ones as text.
std::u16string HexDumpLine(const uint8_t* data, size_t size, size_t line);

struct TextPosition {
    size_t Line = 0;
    size_t Column = 0;
};

// The entry's bytes shown in one encoding as lines. CR LF, LF and CR all end a line.
class CTextDocument {
public:
    void Load(const uint8_t* data, size_t size);
    // As Load, taking the bytes over without a copy.
    void Take(std::vector<uint8_t>&& bytes);
    void SetEncoding(TextEncoding encoding);
    TextEncoding Encoding() const { return Encoding_; }
    size_t LineCount() const;
    // Characters in the longest line (a tab counted as one).
    size_t LongestLine() const { return Longest_; }
    // The characters of a line; a hex dump line is made in scratch.
    const char16_t* Line(size_t line, size_t* length, std::u16string& scratch) const;
    // The next match at or after from (forward) or the last one before it, going
    // round the end once; case-insensitive.
    bool Find(const std::u16string& what, TextPosition from, bool forward,
              TextPosition* found) const;
    // The text from one position to another, lines joined with CR LF, at most
    // limit characters.
    std::u16string Copy(TextPosition from, TextPosition to, size_t limit) const;
    TextPosition End() const;

private:
    std::vector<uint8_t> Bytes_;
    TextEncoding Encoding_ = TextEncoding::Cp1252;
    std::u16string Text_;
    std::vector<uint32_t> Starts_;  // where each line starts in Text_
    size_t Longest_ = 0;
};
