// Any bytes through detection, decoding, the line index, find and copy in every
// encoding: no crash and no read outside the entry.
#include "viewlibs/text/TextDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CTextDocument document;
    document.Load(data, size);
    for (int e = 0; e < TextEncodingCount; ++e) {
        document.SetEncoding(static_cast<TextEncoding>(e));
        std::u16string scratch;
        size_t length;
        for (size_t line = 0; line < document.LineCount(); ++line)
            document.Line(line, &length, scratch);
        TextPosition found;
        document.Find(u"\u0430b", {document.LineCount() / 2, 3}, e % 2 == 0, &found);
        document.Copy({0, 1}, document.End(), 1000);
    }
    return 0;
}
