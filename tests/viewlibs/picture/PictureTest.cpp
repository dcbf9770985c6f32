// Every picture format against an independent decoder: ImageMagick's convert
// writes most of the pictures and turns each into raw RGBA, which our decoders
// must match pixel for pixel.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "tests/support/Check.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"
#include "tests/viewlibs/picture/PictureFixtures.h"
#include "viewlibs/picture/Picture.h"
#include "viewlibs/picture/PictureView.h"

namespace {

Scratch Files("picture_test");

bool Run(const std::string& command) {
    return system((command + " 2>/dev/null").c_str()) == 0;
}

// A 37 x 23 source (odd sizes: row padding, partial DXT blocks) with a gradient,
// a pattern and varying alpha.
std::string Source() {
    static std::string path;
    if (!path.empty()) return path;
    std::string pam = "P7\nWIDTH 37\nHEIGHT 23\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<uint8_t> bytes(pam.begin(), pam.end());
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x) {
            bytes.push_back(static_cast<uint8_t>(x * 7));
            bytes.push_back(static_cast<uint8_t>(y * 11));
            bytes.push_back(static_cast<uint8_t>((x ^ y) * 9));
            bytes.push_back(static_cast<uint8_t>(x < 4 ? 0 : 255 - (x + y) * 3));
        }
    }
    path = Files.Write("source.pam", bytes);
    return path;
}

// The RGBA pixels convert reads from the file.
bool Reference(const std::string& path, std::vector<uint8_t>* pixels) {
    const std::string raw = path + ".rgba";
    // Oriented as the header says: convert alone keeps a bottom-up TGA's rows as stored.
    return Run("convert '" + path + "[0]' -auto-orient -depth 8 'rgba:" + raw + "'") &&
           ReadBytes(raw, pixels);
}

struct Expectation {
    const char* Format;
    uint32_t Depth;
    int Tolerance;          // largest difference of a channel
    bool Inverted = false;  // convert's colours inverted (its 1-bit PCX polarity)
};

// Decodes the file and compares with convert; fully transparent pixels compare by
// alpha only, their colour is not seen.
void CheckAgainstConvert(const std::string& path, uint32_t width, uint32_t height,
                         const Expectation& expected) {
    std::vector<uint8_t> bytes = ReadBytes(path), reference;
    REQUIRE(!bytes.empty());
    REQUIRE(Reference(path, &reference));
    if (expected.Inverted) {
        for (size_t i = 0; i < reference.size(); ++i) {
            if (i % 4 != 3) reference[i] = static_cast<uint8_t>(255 - reference[i]);
        }
    }
    Picture picture;
    CHECK_EQ(static_cast<int>(DecodePicture(bytes.data(), bytes.size(), picture)),
             static_cast<int>(PictureStatus::Ok));
    CHECK_EQ(picture.Width, width);
    CHECK_EQ(picture.Height, height);
    if (strcmp(picture.Format, expected.Format) != 0 || picture.Depth != expected.Depth) {
        check::Fail(
            __FILE__, __LINE__,
            path + ": format " + picture.Format + ", depth " + std::to_string(picture.Depth));
    }
    if (picture.Pixels.size() != reference.size()) {
        check::Fail(__FILE__, __LINE__, path + ": not the size convert reads");
        return;
    }
    size_t wrong = 0, first = 0;
    for (size_t i = 0; i < reference.size(); i += 4) {
        bool same = abs(picture.Pixels[i + 3] - reference[i + 3]) <= expected.Tolerance;
        for (int c = 0; c < 3 && reference[i + 3] != 0; ++c)
            same = same && abs(picture.Pixels[i + c] - reference[i + c]) <= expected.Tolerance;
        if (!same && wrong++ == 0) first = i / 4;
    }
    if (wrong) {
        const uint8_t* ours = &picture.Pixels[first * 4];
        const uint8_t* theirs = &reference[first * 4];
        char text[200];
        snprintf(text, sizeof text,
                 "%s: %zu pixels differ, first (%zu, %zu): %d %d %d %d, convert %d %d %d %d",
                 path.c_str(), wrong, first % width, first / width, ours[0], ours[1], ours[2],
                 ours[3], theirs[0], theirs[1], theirs[2], theirs[3]);
        check::Fail(__FILE__, __LINE__, text);
    }
}

struct ConvertCase {
    const char* File;
    const char* Options;  // how convert writes it from the source
    const char* Coder;    // a coder to name before the file, as "BMP3:"
    Expectation Expected;
};

TEST(PicturesWrittenByConvertDecodeToItsPixels) {
    static const ConvertCase Cases[] = {
        {"b1.bmp", "-alpha off -colors 2 -type palette -compress none", "BMP3:", {"BMP", 1, 0}},
        {"b4.bmp", "-alpha off -colors 16 -type palette -compress none", "BMP3:", {"BMP", 4, 0}},
        {"b8.bmp", "-alpha off -colors 200 -type palette -compress none", "BMP3:", {"BMP", 8, 0}},
        {"r8.bmp", "-alpha off -colors 200 -type palette -compress RLE", "BMP3:", {"BMP", 8, 0}},
        {"b24.bmp", "-alpha off -type truecolor", "BMP3:", {"BMP", 24, 0}},
        {"b32.bmp", "-type truecolormatte", "BMP:", {"BMP", 32, 0}},
        {"t24.tga", "-alpha off -compress RLE", "", {"TGA", 24, 0}},
        {"t32.tga", "-compress RLE", "", {"TGA", 32, 0}},
        {"t8.tga", "-alpha off -colors 40 -type palette -compress RLE", "", {"TGA", 8, 0}},
        {"p.png", "", "", {"PNG", 32, 0}},
        {"p8.png", "-alpha off -colors 30", "PNG8:", {"PNG", 8, 0}},
        {"p24.png", "-alpha off", "PNG24:", {"PNG", 24, 0}},
        {"p48.png", "-alpha off -depth 16", "PNG48:", {"PNG", 48, 0}},
        {"pi.png", "-interlace PNG", "PNG32:", {"PNG", 32, 0}},
        {"g.gif", "-alpha off -colors 64", "", {"GIF", 6, 0}},
        // The composite of a transparent PSD is stored over white; taking the white
        // out again rounds differently.
        {"s.psd", "", "", {"PSD", 32, 3}},
        {"p8.pcx", "-alpha off -colors 200 -type palette", "", {"PCX", 8, 0}},
        {"p24.pcx", "-alpha off -type truecolor", "", {"PCX", 24, 0}},
        {"dn.dds", "-define dds:compression=none -define dds:mipmaps=0", "", {"DDS", 32, 0}},
        {"d1.dds",
         "-alpha off -define dds:compression=dxt1 -define dds:mipmaps=0",
         "",
         {"DDS DXT1", 4, 0}},
        {"d5.dds", "-define dds:compression=dxt5 -define dds:mipmaps=0", "", {"DDS DXT5", 8, 0}},
        {"i32.ico", "-resize 16x10!", "", {"ICO", 32, 0}},
        {"i4.ico", "-resize 16x10! -alpha off -colors 16 -type palette", "", {"ICO", 4, 0}},
    };
    const std::string source = Source();
    for (const ConvertCase& c : Cases) {
        const std::string path = Files.Folder() + c.File;
        if (!Run("convert '" + source + "' " + c.Options + " '" + c.Coder + path + "'")) {
            check::Fail(__FILE__, __LINE__, std::string("convert could not write ") + c.File);
            continue;
        }
        // Icons are at most 256 a side; the others keep the source's odd size.
        const bool icon = strstr(c.File, ".ico") != nullptr;
        CheckAgainstConvert(path, icon ? 16 : 37, icon ? 10 : 23, c.Expected);
    }
}

TEST(PicturesWrittenByHandDecodeAsConvertReadsThem) {
    uint8_t colours[48];
    for (int i = 0; i < 48; ++i) colours[i] = static_cast<uint8_t>(i * 37 + 11);
    std::vector<uint8_t> indices(29 * 13);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i * 7 % 16);
    std::vector<uint8_t> two(indices.size());
    for (size_t i = 0; i < two.size(); ++i) two[i] = indices[i] & 1;

    struct HandCase {
        const char* File;
        std::vector<uint8_t> Bytes;
        uint32_t Width, Height;
        Expectation Expected;
    };
    const HandCase Cases[] = {
        // ImageMagick shows a clear bit of a 1-bit PCX as white; the format's
        // makers and other readers show it black, as we do.
        {"p1.pcx", MakePcx(29, 13, 1, 1, colours, two), 29, 13, {"PCX", 1, 0, true}},
        {"p4planes.pcx", MakePcx(29, 13, 1, 4, colours, indices), 29, 13, {"PCX", 4, 0}},
        {"p4.pcx", MakePcx(29, 13, 4, 1, colours, indices), 29, 13, {"PCX", 4, 0}},
        {"d3.dds", MakeDxt3(), 8, 4, {"DDS DXT3", 8, 0}},
        {"r4.bmp", MakeRle4Bmp(), 13, 5, {"BMP", 4, 0}},
        {"m1.ico", MakeIco(19, 7, 1, false), 19, 7, {"ICO", 1, 0}},
        {"m4.ico", MakeIco(19, 7, 4, false), 19, 7, {"ICO", 4, 0}},
        {"m8.ico", MakeIco(33, 9, 8, false), 33, 9, {"ICO", 8, 0}},
    };
    for (const HandCase& c : Cases) {
        CheckAgainstConvert(Files.Write(c.File, c.Bytes), c.Width, c.Height, c.Expected);
    }
}

TEST(CursorsDecodeLikeIcons) {
    std::vector<uint8_t> cursor = MakeIco(19, 7, 4, true), icon = MakeIco(19, 7, 4, false);
    Picture fromCursor, fromIcon;
    REQUIRE(DecodePicture(cursor.data(), cursor.size(), fromCursor) == PictureStatus::Ok);
    REQUIRE(DecodePicture(icon.data(), icon.size(), fromIcon) == PictureStatus::Ok);
    CHECK_TEXT(fromCursor.Format, "CUR");
    CHECK(fromCursor.Pixels == fromIcon.Pixels);
    // Every third pixel is masked out.
    CHECK_EQ(fromCursor.Pixels[3], 0);
    CHECK_EQ(fromCursor.Pixels[7], 255);
}

TEST(JpegDecodesCloseToConvert) {
    // JPEG decoders may round differently; a small difference is allowed.
    const std::string path = Files.Folder() + "j.jpg";
    REQUIRE(Run("convert '" + Source() + "' -alpha off -quality 95 '" + path + "'"));
    CheckAgainstConvert(path, 37, 23, {"JPEG", 24, 12});
}

// A Huffman table whose counts add up to more than 256 symbols would make
// stb_image write past its table; the sanitizers stop this test if it does.
TEST(JpegWithAnOversizedHuffmanTableIsRefused) {
    const std::string path = Files.Folder() + "dht.jpg";
    REQUIRE(Run("convert '" + Source() + "' -alpha off '" + path + "'"));
    std::vector<uint8_t> jpeg = ReadBytes(path);
    size_t table = 0;
    for (size_t i = 0; i + 21 < jpeg.size() && !table; ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC4) table = i + 4;
    }
    REQUIRE(table != 0);
    for (size_t i = 1; i <= 16; ++i) jpeg[table + i] = 0x20;
    Picture picture;
    CHECK(DecodePicture(jpeg.data(), jpeg.size(), picture) == PictureStatus::Unsupported);
}

TEST(HugeClaimsAreRefusedBeforeAllocating) {
    for (const char* format : {"dds", "pcx", "ico", "bmp", "png", "tga"}) {
        std::vector<uint8_t> bytes = MakeHugeClaim(format);
        Picture picture;
        const PictureStatus status = DecodePicture(bytes.data(), bytes.size(), picture);
        if (status == PictureStatus::Ok) check::Fail(__FILE__, __LINE__, format);
        CHECK(picture.Pixels.empty());
    }
}

TEST(TruncatedAndDamagedDataIsUnsupported) {
    const std::string path = Files.Folder() + "cut.dds";
    REQUIRE(Run("convert '" + Source() + "' -define dds:compression=dxt1 -define dds:mipmaps=0 '" +
                path + "'"));
    std::vector<uint8_t> dds = ReadBytes(path);
    dds.resize(dds.size() - 8);  // one block short
    Picture picture;
    CHECK(DecodePicture(dds.data(), dds.size(), picture) == PictureStatus::Unsupported);
    // A PNG cut in the middle of its data.
    Picture whole;
    AllocatePicture(whole, 300, 200);
    for (size_t i = 0; i < whole.Pixels.size(); ++i)
        whole.Pixels[i] = static_cast<uint8_t>(i * 7 / 5);
    std::vector<uint8_t> png = EncodePng(whole);
    REQUIRE(png.size() > 1000);
    png.resize(png.size() / 2);
    CHECK(DecodePicture(png.data(), png.size(), picture) == PictureStatus::Unsupported);
    std::vector<uint8_t> noise = Pattern(3000, 5);
    CHECK(DecodePicture(noise.data(), noise.size(), picture) == PictureStatus::Unsupported);
    CHECK(DecodePicture(nullptr, 0, picture) == PictureStatus::Unsupported);
    // A PCX whose data cannot hold its size even at the densest run length coding.
    uint8_t colours[48] = {};
    std::vector<uint8_t> pcx = MakePcx(200, 200, 8, 1, colours, std::vector<uint8_t>(40000, 1));
    pcx.resize(200);
    CHECK(DecodePicture(pcx.data(), pcx.size(), picture) == PictureStatus::Unsupported);
}

TEST(PngWrittenBackReadsTheSamePixels) {
    std::vector<uint8_t> source = ReadBytes(Source());
    const std::string png = Files.Folder() + "round.png";
    REQUIRE(Run("convert '" + Source() + "' '" + png + "'"));
    std::vector<uint8_t> bytes = ReadBytes(png);
    Picture picture, again;
    REQUIRE(DecodePicture(bytes.data(), bytes.size(), picture) == PictureStatus::Ok);
    std::vector<uint8_t> written = EncodePng(picture);
    REQUIRE(!written.empty());
    REQUIRE(DecodePicture(written.data(), written.size(), again) == PictureStatus::Ok);
    CHECK_EQ(again.Width, picture.Width);
    CHECK(again.Pixels == picture.Pixels);
    // And convert reads our PNG the same.
    std::vector<uint8_t> reference;
    REQUIRE(Reference(Files.Write("written.png", written), &reference));
    CHECK(reference == picture.Pixels);
}

}  // namespace

namespace {

TEST(DemoPicturesDecodeAsConvertReadsThem) {
    const std::vector<uint8_t> rgba = DemoRgba(64, 48);
    struct DemoCase {
        const char* File;
        std::vector<uint8_t> Bytes;
        Expectation Expected;
    };
    const DemoCase Cases[] = {
        {"demo.png", DemoPng(), {"PNG", 32, 0}},
        {"demo.pcx", DemoPcx(), {"PCX", 8, 0}},
        {"demo.tga", DemoTga(), {"TGA", 32, 0}},
    };
    for (const DemoCase& c : Cases)
        CheckAgainstConvert(Files.Write(c.File, c.Bytes), 64, 48, c.Expected);
    // The lossless ones hold the demo pixels themselves.
    for (int i = 0; i < 3; i += 2) {
        Picture picture;
        REQUIRE(DecodePicture(Cases[i].Bytes.data(), Cases[i].Bytes.size(), picture) ==
                PictureStatus::Ok);
        CHECK(picture.Pixels == rgba);
    }
}

}  // namespace

namespace {

TEST(FitKeepsAspectAndOneToOnePansWithinThePicture) {
    Picture wide;
    AllocatePicture(wide, 3000, 1000);
    PicturePlacement fit = FitPlacement(wide, 600, 600);
    CHECK_EQ(fit.Width, 600u);
    CHECK_EQ(fit.Height, 200u);
    CHECK_EQ(fit.Top, 200);
    // Never enlarged: a small picture stays its size, centred.
    Picture small;
    AllocatePicture(small, 10, 4);
    fit = FitPlacement(small, 100, 100);
    CHECK_EQ(fit.Width, 10u);
    CHECK_EQ(fit.Left, 45);
    int panX = 5000, panY = -7;
    PicturePlacement actual = ActualPlacement(wide, 600, 1200, &panX, &panY);
    CHECK_EQ(panX, 2400);
    CHECK_EQ(actual.Left, -2400);
    CHECK_EQ(panY, 0);
    CHECK_EQ(actual.Top, 100);
}

TEST(RenderAveragesBoxesAndShowsCheckerboardUnderTransparency) {
    // 4 x 2 pixels drawn into 2 x 1: each frame pixel averages a 2 x 2 box.
    Picture picture;
    AllocatePicture(picture, 4, 2);
    const uint8_t pixels[] = {
        200, 0, 0, 255, 100, 0, 0, 255, 0, 0, 0, 0, 0,   0, 0, 0,
        0,   0, 0, 255, 100, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0,
    };
    picture.Pixels.assign(pixels, pixels + sizeof pixels);
    uint32_t frame[2 * 3];
    PicturePlacement place;
    place.Width = 2;
    place.Height = 1;
    RenderPicture(picture, place, 2, 3, frame);
    CHECK_EQ(frame[0], 0xFF000000u | 100u << 16);  // (200 + 100 + 0 + 100) / 4 red
    // Fully transparent box: the light checkerboard square, whatever colour is hidden.
    CHECK_EQ(frame[1], 0xFFFFFFFFu);
    CHECK_EQ(frame[2], PictureBackground | 0xFF000000u);
    // Enlarged twice: each pixel repeated, transparency over the checkerboard.
    uint32_t big[8 * 4];
    place.Width = 8;
    place.Height = 4;
    RenderPicture(picture, place, 8, 4, big);
    CHECK_EQ(big[0], 0xFF000000u | 200u << 16);
    CHECK_EQ(big[1], 0xFF000000u | 200u << 16);
    CHECK_EQ(big[2], 0xFF000000u | 100u << 16);
    CHECK_EQ(big[4], 0xFFFFFFFFu);
}

}  // namespace
