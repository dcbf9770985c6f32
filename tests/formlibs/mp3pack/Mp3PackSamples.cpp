// Writes the demo MP3 pack into the folder given (see samples/): a readme and two
// short tunes. The tunes are MPEG-1 Layer III streams built frame by frame: each
// granule holds one quantised spectral line, so each plays as a plain tone.
#include <stdio.h>

#include <string>

#include "tests/formlibs/mp3pack/Mp3PackWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/TestFiles.h"

namespace {

// 48 kHz, 64 kbit/s, mono, no CRC: every frame is 144 * 64000 / 48000 = 192 bytes.
const uint8_t FrameHeader[4] = {0xFF, 0xFB, 0x54, 0xC4};
const size_t FrameSize = 192;

// Huffman table 1 codes of the pairs (0,0) and (1,0), with the sign bit of a 1.
void PutLine(BitWriter* bits, uint32_t line, bool negative) {
    for (uint32_t pair = 0; pair < line / 2; ++pair) bits->Put(1, 1);  // (0,0): "1"
    if (line % 2 == 0) {
        bits->Put(1, 2);  // (1,0): "01"
    } else {
        bits->Put(1, 3);  // (0,1): "001"
    }
    bits->Put(negative ? 1 : 0, 1);
}

// One frame of two granules; line k sounds near (k + 0.5) * 41.7 Hz. The signs
// follow the phase a steady sine gives an even line from granule to granule.
std::vector<uint8_t> Frame(uint32_t line, uint32_t gain, uint32_t granule) {
    static const bool signs[4] = {false, true, true, false};
    const uint32_t codeBits = line / 2 + (line % 2 ? 3 : 2) + 1;
    BitWriter bits;
    for (uint8_t byte : FrameHeader) bits.Put(byte, 8);
    bits.Put(0, 9 + 5 + 4);  // main data begin, private bits, scale factor selection
    for (int g = 0; g < 2; ++g) {
        bits.Put(codeBits, 12);     // part2_3_length: no scale factors, just the codes
        bits.Put(line / 2 + 1, 9);  // big values (pairs)
        bits.Put(gain, 8);          // global gain
        bits.Put(0, 4 + 1);         // scale factor sizes 0, long blocks
        for (int region = 0; region < 3; ++region) bits.Put(1, 5);  // Huffman table 1
        bits.Put(0, 4 + 3 + 1 + 1 + 1);
    }
    for (uint32_t g = 0; g < 2; ++g) PutLine(&bits, line, signs[(granule + g) % 4]);
    bits.Bytes.resize(FrameSize, 0);
    return bits.Bytes;
}

std::vector<uint8_t> Tune(const std::vector<uint32_t>& lines, uint32_t framesPerNote) {
    std::vector<uint8_t> mp3;
    uint32_t granule = 0;
    for (uint32_t line : lines) {
        for (uint32_t f = 0; f < framesPerNote; ++f, granule += 2) {
            uint32_t gain = 200 - (f * 12) / framesPerNote;  // fades a little
            std::vector<uint8_t> frame = Frame(line, gain, granule);
            mp3.insert(mp3.end(), frame.begin(), frame.end());
        }
    }
    return mp3;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: mp3pack_samples <folder>\n");
        return 2;
    }
    std::vector<Mp3PackItem> items = {
        {"readme.txt", Bytes("Demo pack for Tezarium: two short tunes.\r\n")},
        {"music/tone.mp3", Tune({10}, 40)},
        {"music/steps.mp3", Tune({8, 10, 12, 14, 16, 14, 12, 10}, 10)},
    };
    return WriteBytes(std::string(argv[1]) + "/giants-demo.pak", WriteMp3Pack(items)) ? 0 : 1;
}
