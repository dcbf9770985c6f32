/*
 * Decodes an entry's bytes into UTF-16 text and lines for a text viewer. Load and Take keep the
 * raw bytes and call SetEncoding with DetectEncoding's guess. SetEncoding decodes everything once,
 * records where each line starts and measures the longest line. Line, End, Find and Copy all read
 * through Line, which returns a pointer into the decoded text or, for a hex dump, builds a 16-byte
 * row on demand in a caller's scratch string. Detection tries UTF-16 BOMs, zero bytes, UTF-8,
 * Cyrillic versus Latin words, and then CP866 against Windows-1251 letter scores.
 */
#include "TextDocument.h"

#include <string.h>

#include <utility>

#include "platform/CodePage.h"

namespace {

// High half of CP866, indexed by byte minus 0x80.
const char16_t Cp866High[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 80
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 88
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 90
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 98
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // A0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // E0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // E8
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // F8
};

// Covers only bytes 0x80..0x9F. In DecodeText, bytes from 0xA0 up keep the identity mapping, so
// each byte equals its code point.
const char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Stands in for each invalid UTF-8 byte and for an odd trailing UTF-16 byte.
const char16_t Replacement = 0xFFFD;

// Windows-1251 is the system's own code page: its table comes from the platform.
const char16_t* Cp1251High() {
    static char16_t table[128];
    // Filled on the first call; a zero first entry is read as not yet filled.
    if (!table[0])
        for (int i = 0; i < 128; ++i) table[i] = platform::Utf16FromCp1251(0x80 + i);
    return table;
}

// How often each Russian letter а..я occurs, per thousand letters.
const uint8_t RussianFrequency[32] = {
    80, 16, 45, 17, 30, 85, 9, 16, 74, 12, 35, 44, 32, 67, 110, 28,
    47, 55, 63, 26, 3,  10, 5, 14, 7,  4,  1,  19, 17, 3,  6,   20,
};

// The statistics stop after this many high bytes: enough evidence, and a large
// text is not read three times over.
const size_t EnoughHighBytes = 65536;

// Evidence that the high bytes are in this single-byte Cyrillic code page: common
// letters score high, rare ones low, box drawing and symbols count against.
long CyrillicScore(const uint8_t* data, size_t size, const char16_t* high) {
    // Lowercase Cyrillic (U+0430..U+044F) adds its frequency, and uppercase adds a quarter, so
    // capitals with a frequency under 4 add 0. Ё and ё are neutral. Any other character, such as
    // box drawing, costs 20.
    long score = 0;
    size_t seen = 0;
    for (size_t i = 0; i < size && seen < EnoughHighBytes; ++i) {
        if (data[i] < 0x80) continue;
        ++seen;
        const char16_t c = high[data[i] - 0x80];
        if (c >= 0x0430 && c <= 0x044F) {
            score += RussianFrequency[c - 0x0430];
        } else if (c >= 0x0410 && c <= 0x042F) {
            score += RussianFrequency[c - 0x0410] / 4;
        } else if (c != 0x0401 && c != 0x0451) {
            score -= 20;
        }
    }
    return score;
}

bool IsWordByte(uint8_t c) {
    // ASCII letters and every high byte; digits, spaces and punctuation split words.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

// Cyrillic words are made of high bytes only; in Latin text the high bytes are
// accented letters inside words of plain ones.
bool LooksCyrillic(const uint8_t* data, size_t size) {
    size_t cyrillic = 0, latin = 0;
    size_t i = 0;
    while (i < size && cyrillic + latin < EnoughHighBytes) {
        if (!IsWordByte(data[i])) {
            ++i;
            continue;
        }
        size_t high = 0, plain = 0;
        for (; i < size && IsWordByte(data[i]); ++i) (data[i] >= 0x80 ? high : plain)++;
        // A word made only of high bytes adds them to cyrillic, and a mixed word adds them to
        // latin. For example, "café" adds 1 to latin. A tie returns false.
        if (high && !plain) cyrillic += high;
        if (high && plain) latin += high;
    }
    return cyrillic > latin;
}

// Length of the UTF-8 sequence at p, 0 when it is not a valid one.
size_t Utf8Sequence(const uint8_t* p, size_t left, uint32_t* code) {
    const uint8_t c = p[0];
    size_t length;
    uint32_t value, minimum;
    // C0, C1 and F5 upwards are rejected as lead bytes. Longer overlong forms, surrogates and
    // values above U+10FFFF fail the range check below. Example: E2 82 AC decodes to U+20AC with
    // length 3.
    if (c < 0x80) {
        *code = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        length = 2, value = c & 0x1F, minimum = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, value = c & 0x0F, minimum = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, value = c & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (left < length) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
        value = value << 6 | (p[k] & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *code = value;
    return length;
}

// Valid UTF-8 with at least one multi-byte sequence; a sequence cut by the end of
// the data still counts (an entry may be cut off in the middle of a letter).
bool LooksUtf8(const uint8_t* data, size_t size) {
    bool multi = false;
    size_t i = 0;
    while (i < size) {
        uint32_t code;
        const size_t length = Utf8Sequence(data + i, size - i, &code);
        if (length == 0) {
            const uint8_t c = data[i];
            const size_t wanted = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            // An invalid byte is forgiven only if it starts a sequence that the end of the data
            // cuts short and every byte after it is a continuation byte.
            if (wanted == 0 || size - i >= wanted) return false;
            for (size_t k = i + 1; k < size; ++k) {
                if ((data[k] & 0xC0) != 0x80) return false;
            }
            return multi;
        }
        if (length > 1) multi = true;
        i += length;
    }
    // Pure ASCII returns false, so it goes on to the Cyrillic test and usually ends up as
    // Windows-1252.
    return multi;
}

void AppendCodePoint(std::u16string& out, uint32_t code) {
    // Above the BMP a surrogate pair is written. Example: U+1F600 becomes D83D DE00.
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
    } else {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
}

}  // namespace

size_t BomSize(const uint8_t* data, size_t size, TextEncoding encoding) {
    // Only the BOM of the given encoding is recognised, so a UTF-8 BOM is kept as text when the
    // encoding is set to Windows-1252.
    switch (encoding) {
        case TextEncoding::Utf8:
            return size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
        case TextEncoding::Utf16Le:
            return size >= 2 && data[0] == 0xFF && data[1] == 0xFE ? 2 : 0;
        case TextEncoding::Utf16Be:
            return size >= 2 && data[0] == 0xFE && data[1] == 0xFF ? 2 : 0;
        default:
            return 0;
    }
}

TextEncoding DetectEncoding(const uint8_t* data, size_t size) {
    // The UTF-16 BOMs are checked before the zero-byte test, because UTF-16 text is full of zero
    // bytes; without a BOM such data becomes a hex dump.
    if (BomSize(data, size, TextEncoding::Utf16Le)) return TextEncoding::Utf16Le;
    if (BomSize(data, size, TextEncoding::Utf16Be)) return TextEncoding::Utf16Be;
    if (size == 0) return TextEncoding::Cp1252;
    if (memchr(data, 0, size)) return TextEncoding::HexDump;
    if (BomSize(data, size, TextEncoding::Utf8) || LooksUtf8(data, size)) return TextEncoding::Utf8;
    if (!LooksCyrillic(data, size)) return TextEncoding::Cp1252;
    // CP866 wins only with a strictly higher score; a tie picks Windows-1251.
    return CyrillicScore(data, size, Cp866High) > CyrillicScore(data, size, Cp1251High())
               ? TextEncoding::Cp866
               : TextEncoding::Cp1251;
}

const char* EncodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return "UTF-8";
        case TextEncoding::Utf16Le:
            return "UTF-16 LE";
        case TextEncoding::Utf16Be:
            return "UTF-16 BE";
        case TextEncoding::Cp1251:
            return "Windows-1251";
        case TextEncoding::Cp866:
            return "CP866 (DOS)";
        case TextEncoding::Cp1252:
            return "Windows-1252";
        case TextEncoding::HexDump:
            return "HEX";
    }
    // Reached only for values outside the enum.
    return "";
}

std::u16string DecodeText(const uint8_t* data, size_t size, TextEncoding encoding) {
    std::u16string out;
    const size_t bom = BomSize(data, size, encoding);
    data += bom;
    size -= bom;
    switch (encoding) {
        case TextEncoding::Utf8: {
            out.reserve(size);
            size_t i = 0;
            while (i < size) {
                uint32_t code;
                const size_t length = Utf8Sequence(data + i, size - i, &code);
                // Each bad byte becomes one replacement character, and decoding resumes at the
                // next byte.
                if (length == 0) {
                    out += Replacement;
                    ++i;
                } else {
                    AppendCodePoint(out, code);
                    i += length;
                }
            }
            break;
        }
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be: {
            const bool little = encoding == TextEncoding::Utf16Le;
            // Code units are copied as they are, so surrogate pairs pass through unchecked.
            out.resize(size / 2);
            for (size_t i = 0; i < size / 2; ++i) {
                const uint8_t lo = data[2 * i + (little ? 0 : 1)],
                              hi = data[2 * i + (little ? 1 : 0)];
                out[i] = static_cast<char16_t>(lo | hi << 8);
            }
            if (size % 2) out += Replacement;
            break;
        }
        case TextEncoding::Cp1251:
        case TextEncoding::Cp866:
        case TextEncoding::Cp1252: {
            char16_t table[256];
            // Starts as the identity map; the chosen high half is then copied over entries 128 and
            // up.
            for (int c = 0; c < 256; ++c) table[c] = static_cast<char16_t>(c);
            if (encoding == TextEncoding::Cp1251)
                memcpy(table + 128, Cp1251High(), 128 * sizeof(char16_t));
            if (encoding == TextEncoding::Cp866) memcpy(table + 128, Cp866High, sizeof Cp866High);
            if (encoding == TextEncoding::Cp1252)
                memcpy(table + 128, Cp1252High, sizeof Cp1252High);
            out.resize(size);
            for (size_t i = 0; i < size; ++i) out[i] = table[data[i]];
            break;
        }
        case TextEncoding::HexDump:
            // A hex dump has no decoded text; its rows come from HexDumpLine.
            break;
    }
    return out;
}

char16_t FoldCase(char16_t c) {
    // Folds ASCII, Cyrillic А..Я (+32), U+0400..U+040F (+80) and Latin-1 À..Þ except ×.
    // Case-insensitive search covers only these letters.
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
    if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 32);
    if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 80);
    if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return static_cast<char16_t>(c + 32);
    return c;
}

std::u16string HexDumpLine(const uint8_t* data, size_t size, size_t line) {
    static const char Digits[] = "0123456789ABCDEF";
    std::u16string out;
    const size_t offset = line * 16;
    if (offset >= size) return out;
    const size_t count = size - offset < 16 ? size - offset : 16;
    // The offset is printed as 8 hex digits, which show its low 32 bits.
    for (int shift = 28; shift >= 0; shift -= 4) out += Digits[(offset >> shift) & 15];
    out += u"  ";
    // Missing bytes on the last row are padded with spaces, so the character column stays aligned.
    // A full row is 76 characters: 8+2+48+1+1+16.
    for (size_t i = 0; i < 16; ++i) {
        if (i == 8) out += u' ';
        if (i < count) {
            out += Digits[data[offset + i] >> 4];
            out += Digits[data[offset + i] & 15];
            out += u' ';
        } else {
            out += u"   ";
        }
    }
    out += u' ';
    for (size_t i = 0; i < count; ++i) {
        const uint8_t c = data[offset + i];
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char16_t>(c) : u'.';
    }
    return out;
}

void CTextDocument::Load(const uint8_t* data, size_t size) {
    Bytes_.assign(data, data + size);
    // Copies the bytes, while Take moves them in without a copy. Both detect the encoding again.
    SetEncoding(DetectEncoding(Bytes_.data(), Bytes_.size()));
}

void CTextDocument::Take(std::vector<uint8_t>&& bytes) {
    Bytes_ = std::move(bytes);
    SetEncoding(DetectEncoding(Bytes_.data(), Bytes_.size()));
}

void CTextDocument::SetEncoding(TextEncoding encoding) {
    Encoding_ = encoding;
    Text_.clear();
    // shrink_to_fit gives back the memory of the previous decoding before the new one is built.
    Text_.shrink_to_fit();
    Starts_.clear();
    Starts_.shrink_to_fit();
    Longest_ = 0;
    if (encoding == TextEncoding::HexDump) {
        Longest_ = HexDumpLine(Bytes_.data(), Bytes_.size(), 0).size();
        return;
    }
    Text_ = DecodeText(Bytes_.data(), Bytes_.size(), encoding);
    const size_t length = Text_.size();
    if (length == 0) return;
    Starts_.push_back(0);
    const char16_t* text = Text_.data();
    for (size_t i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (c != u'\n' && c != u'\r') continue;
        // \n, \r or \r\n each end a line. A start is recorded only when text follows, so a final
        // line break adds no empty line. Example: "a\r\nb\n" gives starts {0, 3}.
        if (c == u'\r' && i + 1 < length && text[i + 1] == u'\n') ++i;
        if (i + 1 < length) Starts_.push_back(static_cast<uint32_t>(i + 1));
    }
    std::u16string scratch;
    for (size_t line = 0; line < Starts_.size(); ++line) {
        size_t length = 0;
        // Longest_ is measured without line terminators, because Line strips them.
        Line(line, &length, scratch);
        if (length > Longest_) Longest_ = length;
    }
}

size_t CTextDocument::LineCount() const {
    // Hex rows are rounded up: 33 bytes give 3 rows.
    if (Encoding_ == TextEncoding::HexDump) return (Bytes_.size() + 15) / 16;
    return Starts_.size();
}

const char16_t* CTextDocument::Line(size_t line, size_t* length, std::u16string& scratch) const {
    *length = 0;
    // Out-of-range lines give an empty string instead of failing.
    if (line >= LineCount()) return u"";
    if (Encoding_ == TextEncoding::HexDump) {
        scratch = HexDumpLine(Bytes_.data(), Bytes_.size(), line);
        *length = scratch.size();
        // This pointer stays valid only until scratch changes.
        return scratch.data();
    }
    const size_t start = Starts_[line];
    size_t end = line + 1 < Starts_.size() ? Starts_[line + 1] : Text_.size();
    // Strips a trailing \n and then a \r, so "\r\n" and a lone \r both disappear.
    if (end > start && Text_[end - 1] == u'\n') --end;
    if (end > start && Text_[end - 1] == u'\r') --end;
    *length = end - start;
    return Text_.data() + start;
}

TextPosition CTextDocument::End() const {
    TextPosition end;
    const size_t count = LineCount();
    // An empty document returns the default-constructed position.
    if (count == 0) return end;
    std::u16string scratch;
    end.Line = count - 1;
    Line(end.Line, &end.Column, scratch);
    return end;
}

bool CTextDocument::Find(const std::u16string& what, TextPosition from, bool forward,
                         TextPosition* found) const {
    const size_t count = LineCount();
    if (what.empty() || count == 0) return false;
    std::u16string pattern = what;
    for (char16_t& c : pattern) c = FoldCase(c);
    const size_t n = pattern.size();
    // A start line past the end restarts at the default position.
    if (from.Line >= count) from = TextPosition();
    std::u16string scratch;
    // Every line once, the starting line twice: its part on the other side of from last.
    for (size_t step = 0; step <= count; ++step) {
        const size_t line =
            forward ? (from.Line + step) % count : (from.Line + count - step % count) % count;
        size_t length;
        const char16_t* text = Line(line, &length, scratch);
        if (length < n) continue;
        size_t first = 0, last = length - n;  // candidate starts, inclusive
        if (step == 0) {
            if (forward) {
                first = from.Column;
            } else {
                // Backward on the first visit only looks at starts before the column, so the match
                // at from itself is skipped.
                if (from.Column == 0) continue;
                last = from.Column - 1 < last ? from.Column - 1 : last;
            }
        } else if (step == count) {
            if (forward) {
                // On the wrap-around visit forward, only starts before the column remain, because
                // the rest was searched at step 0.
                if (from.Column == 0) continue;
                last = from.Column - 1 < last ? from.Column - 1 : last;
            } else {
                first = from.Column;
            }
        }
        if (first > last) continue;
        for (size_t k = 0; k <= last - first; ++k) {
            const size_t at = forward ? first + k : last - k;
            size_t j = 0;
            while (j < n && FoldCase(text[at + j]) == pattern[j]) ++j;
            if (j == n) {
                found->Line = line;
                found->Column = at;
                return true;
            }
        }
    }
    return false;
}

std::u16string CTextDocument::Copy(TextPosition from, TextPosition to, size_t limit) const {
    std::u16string out;
    std::u16string scratch;
    const size_t count = LineCount();
    // Lines are joined with CRLF. Columns are clamped to the line length, and copying stops once
    // limit is reached.
    for (size_t line = from.Line; line <= to.Line && line < count && out.size() < limit; ++line) {
        size_t length;
        const char16_t* text = Line(line, &length, scratch);
        const size_t begin = line == from.Line ? (from.Column < length ? from.Column : length) : 0;
        const size_t end = line == to.Line ? (to.Column < length ? to.Column : length) : length;
        if (line != from.Line) out += u"\r\n";
        if (end > begin) out.append(text + begin, end - begin);
    }
    // The last line may overshoot, so the result is cut to exactly limit characters.
    if (out.size() > limit) out.resize(limit);
    return out;
}
