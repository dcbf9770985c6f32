// Encoding detection on real texts of each encoding, decoding, lines, find, copy
// and the hex dump. Plain literals here are Windows-1251 bytes.
#include <string.h>

#include <string>

#include "tests/support/Check.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"
#include "viewlibs/text/TextDocument.h"

namespace {

// Takes the literal's bytes up to its NUL unchanged; this file's literals are already
// Windows-1251.
std::vector<uint8_t> Cp1251(const char* text) {
    return std::vector<uint8_t>(text, text + strlen(text));
}

// The same Russian text in CP866, letter by letter from Windows-1251.
std::vector<uint8_t> Cp866(const char* text) {
    std::vector<uint8_t> out;
    for (const char* p = text; *p; ++p) {
        uint8_t c = static_cast<uint8_t>(*p);
        // 0xC0..0xEF move down by 0x40 to 0x80..0xAF, 0xF0..0xFF move down by 0x10 to 0xE0..0xEF,
        // and the two lone codes 0xA8 and 0xB8 go to 0xF0 and 0xF1; every other byte, ASCII
        // included, stays.
        if (c >= 0xC0 && c <= 0xEF)
            c = static_cast<uint8_t>(c - 0x40);
        else if (c >= 0xF0)
            c = static_cast<uint8_t>(c - 0x10);
        else if (c == 0xA8)
            c = 0xF0;
        else if (c == 0xB8)
            c = 0xF1;
        out.push_back(c);
    }
    return out;
}

// With bom, the three-byte mark EF BB BF comes first.
std::vector<uint8_t> Utf8(const char* text, bool bom) {
    std::vector<uint8_t> out;
    if (bom) out = {0xEF, 0xBB, 0xBF};
    out.insert(out.end(), text, text + strlen(text));
    return out;
}

// The byte-order mark, then each UTF-16 unit in that order; for example U+0041 gives 41 00
// little-endian and 00 41 big-endian.
std::vector<uint8_t> Utf16(const char16_t* text, bool little) {
    std::vector<uint8_t> out =
        little ? std::vector<uint8_t>{0xFF, 0xFE} : std::vector<uint8_t>{0xFE, 0xFF};
    for (const char16_t* p = text; *p; ++p) {
        const uint8_t lo = static_cast<uint8_t>(*p), hi = static_cast<uint8_t>(*p >> 8);
        out.push_back(little ? lo : hi);
        out.push_back(little ? hi : lo);
    }
    return out;
}

// Two long lines used for both the Windows-1251 and the CP866 cases, so the two differ only in
// encoding.
const char* const LongRussian =
    "Сохранение игры завершено. Чтобы продолжить, нажмите любую клавишу.\r\n"
    "Ваш отряд вошёл в деревню; жители встречают героев хлебом и солью.\r\n";

// One detection case: a name for the failure message, the input bytes and the encoding
// DetectEncoding must answer.
struct DetectionCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    TextEncoding Expected;
};

TEST(EncodingIsDetectedOnRealTexts) {
    // The German literal is split so that e is not read as part of the \xDF escape; Cp1251 stops
    // at the first NUL, so the NUL-in-text case holds only "abc" and stays Cp1252, and empty input
    // also gives Cp1252.
    const DetectionCase Cases[] = {
        {"1251 long", Cp1251(LongRussian), TextEncoding::Cp1251},
        {"1251 with English", Cp1251("Нажмите Enter для продолжения, Esc для выхода"),
         TextEncoding::Cp1251},
        {"1251 short", Cp1251("Привет"), TextEncoding::Cp1251},
        {"1251 two letters", Cp1251("Да"), TextEncoding::Cp1251},
        {"1251 capitals", Cp1251("ОК"), TextEncoding::Cp1251},
        {"1251 ini", Cp1251("[Меню]\nНачать=Новая игра\nВыход=Выйти из игры\n"),
         TextEncoding::Cp1251},
        {"866 long", Cp866(LongRussian), TextEncoding::Cp866},
        {"866 short", Cp866("Привет"), TextEncoding::Cp866},
        {"866 two letters", Cp866("да"), TextEncoding::Cp866},
        {"866 ini", Cp866("[Меню]\nНачать=Новая игра\nВыход=Выйти из игры\n"), TextEncoding::Cp866},
        {"UTF-8", Utf8(u8"Сохранение игры завершено. Ёлка — ещё!", false), TextEncoding::Utf8},
        {"UTF-8 BOM", Utf8(u8"plain Latin after a mark", true), TextEncoding::Utf8},
        {"UTF-8 one letter", Utf8(u8"ё", false), TextEncoding::Utf8},
        {"UTF-8 cut inside a letter", Utf8(u8"Привет\xD0", false), TextEncoding::Utf8},
        {"UTF-16 LE", Utf16(u"Привет, world", true), TextEncoding::Utf16Le},
        {"UTF-16 BE", Utf16(u"Привет, world", false), TextEncoding::Utf16Be},
        {"1252 German",
         Cp1251("Gr\xFC\xDF"
                "e aus M\xFCnchen"),
         TextEncoding::Cp1252},
        {"1252 French", Cp1251("Il a \xE9t\xE9 \xE0 Paris, caf\xE9 cr\xE8me."),
         TextEncoding::Cp1252},
        {"1252 short", Cp1251("n\xE9"), TextEncoding::Cp1252},
        {"ASCII", Cp1251("Hello, world\r\n"), TextEncoding::Cp1252},
        {"empty", {}, TextEncoding::Cp1252},
        {"binary", {'M', 'Z', 0x90, 0, 3, 0, 0, 0}, TextEncoding::HexDump},
        {"NUL in text", Cp1251("abc\0def"), TextEncoding::Cp1252},
    };
    // check::Fail names the failing case and lets the remaining cases run.
    for (const DetectionCase& c : Cases) {
        const TextEncoding got = DetectEncoding(c.Bytes.data(), c.Bytes.size());
        if (got != c.Expected) {
            check::Fail(__FILE__, __LINE__,
                        std::string(c.Name) + ": got " + EncodingName(got) + ", expected " +
                            EncodingName(c.Expected));
        }
    }
    // A real NUL inside the bytes makes the text a hex dump.
    std::vector<uint8_t> withNul = {'a', 'b', 0, 'c'};
    CHECK(DetectEncoding(withNul.data(), withNul.size()) == TextEncoding::HexDump);
}

TEST(EachEncodingDecodesToTheSameText) {
    const std::u16string expected = u"Привет, Ёж";
    const char* source = "Привет, Ёж";
    // Both single-byte forms have one byte per letter, so strlen(source) is their length too.
    CHECK(DecodeText(Cp1251(source).data(), strlen(source), TextEncoding::Cp1251) == expected);
    CHECK(DecodeText(Cp866(source).data(), strlen(source), TextEncoding::Cp866) == expected);
    std::vector<uint8_t> utf8 = Utf8(u8"Привет, Ёж", true);
    // The UTF-8 mark does not appear in the decoded text.
    CHECK(DecodeText(utf8.data(), utf8.size(), TextEncoding::Utf8) == expected);
    std::vector<uint8_t> le = Utf16(u"Привет, Ёж", true), be = Utf16(u"Привет, Ёж", false);
    CHECK(DecodeText(le.data(), le.size(), TextEncoding::Utf16Le) == expected);
    CHECK(DecodeText(be.data(), be.size(), TextEncoding::Utf16Be) == expected);
    std::vector<uint8_t> latin = Cp1251("\x80 caf\xE9");
    // In Windows-1252, 0x80 decodes to U+20AC and 0xE9 to U+00E9.
    CHECK(DecodeText(latin.data(), latin.size(), TextEncoding::Cp1252) == u"\u20AC caf\u00E9");
    // A character outside the basic plane becomes a surrogate pair; broken bytes U+FFFD.
    std::vector<uint8_t> astral = Utf8(
        "\xF0\x9F\x98\x80"
        "a\xC3",
        false);
    // The literal is split so a is not read as part of an escape; F0 9F 98 80 becomes U+1F600 as a
    // surrogate pair, and the lone C3 at the end becomes U+FFFD.
    CHECK(DecodeText(astral.data(), astral.size(), TextEncoding::Utf8) == u"\U0001F600a\uFFFD");
    std::vector<uint8_t> odd = {0xFF, 0xFE, 'A', 0, 'B'};
    // An odd byte count: B has no second byte and decodes to U+FFFD.
    CHECK(DecodeText(odd.data(), odd.size(), TextEncoding::Utf16Le) == u"A\uFFFD");
}

// Line may return a pointer into scratch, so the string is built before scratch goes out of scope.
std::u16string LineOf(const CTextDocument& document, size_t line) {
    std::u16string scratch;
    size_t length;
    const char16_t* text = document.Line(line, &length, scratch);
    return std::u16string(text, length);
}

TEST(AllLineEndingsMakeLines) {
    CTextDocument document;
    // \r\n, \n and a lone \r each end a line, and \r\r\n gives an empty fifth line; the trailing
    // \n opens no seventh, so there are six lines.
    std::vector<uint8_t> bytes = Cp1251("один\r\nдва\nтри\rчетыре\r\r\nшесть\n");
    document.Load(bytes.data(), bytes.size());
    CHECK(document.Encoding() == TextEncoding::Cp1251);
    REQUIRE(document.LineCount() == 6);
    CHECK(LineOf(document, 0) == u"один");
    CHECK(LineOf(document, 1) == u"два");
    CHECK(LineOf(document, 2) == u"три");
    CHECK(LineOf(document, 3) == u"четыре");
    CHECK(LineOf(document, 4) == u"");
    CHECK(LineOf(document, 5) == u"шесть");
    // A line past the end reads as empty.
    CHECK(LineOf(document, 6) == u"");
    std::vector<uint8_t> last = Cp1251("no end");
    document.Load(last.data(), last.size());
    CHECK_EQ(document.LineCount(), 1u);
    // Null data of size zero gives no lines at all.
    document.Load(nullptr, 0);
    CHECK_EQ(document.LineCount(), 0u);
}

TEST(SwitchingTheEncodingRedecodes) {
    CTextDocument document;
    std::vector<uint8_t> bytes = Cp866("Привет\nмир");
    document.Load(bytes.data(), bytes.size());
    CHECK(document.Encoding() == TextEncoding::Cp866);
    CHECK(LineOf(document, 1) == u"мир");
    document.SetEncoding(TextEncoding::Cp1251);
    // CP866 bytes read as Windows-1251 come out as other letters.
    CHECK(LineOf(document, 1) != u"мир");
    document.SetEncoding(TextEncoding::HexDump);
    // The 10 bytes fit within one 16-byte hex line, so there is one line.
    CHECK_EQ(document.LineCount(), 1u);
    CHECK(LineOf(document, 0).substr(0, 13) == u"00000000  8F ");
}

TEST(FindGoesBothWaysRoundTheEndIgnoringCase) {
    CTextDocument document;
    std::vector<uint8_t> bytes =
        Cp1251("Привет, мир!\nВторая строка: ПРИВЕТ\nёлка и ЁЛКА\nHello HELLO");
    document.Load(bytes.data(), bytes.size());
    TextPosition found;
    REQUIRE(document.Find(u"привет", {0, 1}, true, &found));
    CHECK_EQ(found.Line, 1u);
    CHECK_EQ(found.Column, 15u);
    // On from the end round to the start.
    REQUIRE(document.Find(u"привет", {1, 16}, true, &found));
    CHECK_EQ(found.Line, 0u);
    CHECK_EQ(found.Column, 0u);
    // Backwards from the start round to the end.
    REQUIRE(document.Find(u"ПрИвЕт", {0, 0}, false, &found));
    CHECK_EQ(found.Line, 1u);
    REQUIRE(document.Find(u"Ёлка", {2, 1}, true, &found));
    // "ёлка" at column 0 lies before the start, so the capital "ЁЛКА" at column 7 is found with Ё
    // folded to ё.
    CHECK_EQ(found.Column, 7u);
    REQUIRE(document.Find(u"hello", {3, 6}, false, &found));
    // Backwards from column 6, the match at column 6 itself is not taken; "Hello" at column 0 is.
    CHECK_EQ(found.Column, 0u);
    CHECK(!document.Find(u"нет такого", {0, 0}, true, &found));
    // An empty search text never matches.
    CHECK(!document.Find(u"", {0, 0}, true, &found));
    // A single match is found again from itself, both ways.
    REQUIRE(document.Find(u"строка", {1, 7}, true, &found));
    CHECK_EQ(found.Column, 7u);
    REQUIRE(document.Find(u"строка", {1, 7}, false, &found));
    CHECK_EQ(found.Column, 7u);
}

TEST(CopyJoinsLinesWithCrLfWithinTheLimit) {
    CTextDocument document;
    std::vector<uint8_t> bytes = Cp1251("первая\nвторая\rтретья");
    document.Load(bytes.data(), bytes.size());
    // Both the \n and the lone \r come out as \r\n.
    CHECK(document.Copy({0, 0}, document.End(), 1000) == u"первая\r\nвторая\r\nтретья");
    CHECK(document.Copy({0, 2}, {1, 3}, 1000) == u"рвая\r\nвто");
    // The limit of 4 cuts the result to four characters.
    CHECK(document.Copy({0, 0}, document.End(), 4) == u"перв");
}

TEST(HexDumpShowsOffsetBytesAndText) {
    std::vector<uint8_t> bytes = {'M', 'Z', 0x90, 0,    3, 0, 0,    0,   4,    0,
                                  0,   0,   0xFF, 0xFF, 0, 0, 0xB8, 'A', 0x7F, ' '};
    // An 8-digit hex offset, two spaces, eight bytes, an extra space, eight more bytes, two
    // spaces, then the bytes as text with 0x90, 0x00 and 0xFF shown as dots.
    CHECK(HexDumpLine(bytes.data(), bytes.size(), 0) ==
          u"00000000  4D 5A 90 00 03 00 00 00  04 00 00 00 FF FF 00 00  MZ..............");
    // A short last line keeps the text column where the full lines have it.
    const std::u16string last = HexDumpLine(bytes.data(), bytes.size(), 1);
    // 8 offset digits + 2 spaces + 4 bytes × 3 = 22 characters.
    CHECK(last.substr(0, 22) == u"00000010  B8 41 7F 20 ");
    // The 12 missing bytes take 36 columns, plus the middle gap and the space before the text: 38,
    // so the text starts at column 60 as on a full line.
    CHECK(last.substr(22, 38) == std::u16string(38, u' '));
    // 0xB8 and 0x7F are shown as dots; the space stays.
    CHECK(last.substr(60) == u".A. ");
    // A line past the data is empty.
    CHECK(HexDumpLine(bytes.data(), bytes.size(), 2).empty());
    CTextDocument document;
    document.Load(bytes.data(), bytes.size());
    CHECK(document.Encoding() == TextEncoding::HexDump);
    // The NUL bytes make it a hex dump, and 20 bytes make 16 + 4, two lines.
    CHECK_EQ(document.LineCount(), 2u);
}

TEST(FoldCaseCoversLatinCyrillicAndYo) {
    CHECK(FoldCase(u'Z') == u'z');
    CHECK(FoldCase(u'Я') == u'я');
    CHECK(FoldCase(u'Ё') == u'ё');
    CHECK(FoldCase(u'Ї') == u'ї');
    CHECK(FoldCase(u'\u00C9') == u'\u00E9');
    // U+00D7 sits among the Latin-1 capitals but has no lowercase, so it stays as it is.
    CHECK(FoldCase(u'\u00D7') == u'\u00D7');
    CHECK(FoldCase(u'я') == u'я');
}

}  // namespace

namespace {

TEST(DemoTextsAreDetected) {
    const TextEncoding expected[] = {TextEncoding::Cp1251, TextEncoding::Cp866, TextEncoding::Utf8};
    int texts = 0;
    for (const DemoEntry& entry : DemoViewerEntries()) {
        if (strncmp(entry.Name, "texts/", 6) != 0) continue;
        // Checked before indexing, so expected is never read past its three entries.
        REQUIRE(texts < 3);
        const TextEncoding got = DetectEncoding(entry.Bytes.data(), entry.Bytes.size());
        if (got != expected[texts]) check::Fail(__FILE__, __LINE__, entry.Name);
        ++texts;
    }
    CHECK_EQ(texts, 3);
}

}  // namespace
