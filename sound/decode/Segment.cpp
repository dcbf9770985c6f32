// DirectMusic segments (RIFF 'DMSG'): the sequence track's notes, controllers
// and curves, the tempo track and the band track's instruments become a
// standard MIDI file for the same synthesizer that plays MIDI. Styles,
// patterns and custom instrument collections need a composition engine; a
// segment without a sequence track is refused.
//
// Layout read here (little-endian; chunk sizes exclude the 8-byte header and
// odd sizes are padded):
//   RIFF 'DMSG'
//     'segh'  +0 repeats, +4 length (music time, 768 ticks per quarter note)
//     LIST 'trkl'
//       RIFF 'DMTK'
//         'trkh'  the track header
//         'seqt'  'evtl': item size, then items
//                   +0 time, +4 duration, +8 performance channel, +12 offset
//                   (int16), +14 status, +15 data 1, +16 data 2
//                 'curl': item size, then items
//                   +0 start, +4 duration, +12 channel, +16 offset, +18 start
//                   value, +20 end value, +24 type, +26 controller
//         'tetr'  item size, then items: +0 time, then the tempo (double) last
//         RIFF 'DMBT' LIST 'lbdl' LIST 'lbnd' ('bdih': +0 time, or 'bd2h':
//                     +0 logical time, +4 time)
//                     RIFF 'DMBD' LIST 'lbil' LIST 'lbin' 'bins': +0 patch,
//                     +24 channel, +28 flags, +32 pan, +33 volume
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "sound/decode/Songs.h"

namespace sound {
namespace {

const int Ticks = 768;
const uint32_t MaxTick = 0x0FFFFFFF;
const size_t MaxEvents = 1 << 20;
const uint32_t RepeatInfinite = 0xFFFFFFFF;

uint32_t Get32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
bool Is(const uint8_t* p, const char* id) {
    return memcmp(p, id, 4) == 0;
}

struct Chunk {
    const uint8_t* id;
    const uint8_t* data;
    size_t size;
};

// Walks the chunks of [data, data + size); a chunk running past the end stops the walk.
template <typename Visit>
void EachChunk(const uint8_t* data, size_t size, Visit visit) {
    size_t at = 0;
    while (size - at >= 8) {
        uint32_t length = Get32(data + at + 4);
        if (length > size - at - 8) break;
        visit(Chunk{data + at, data + at + 8, length});
        at += 8 + length;
        if (length & 1) {
            if (at >= size) break;
            ++at;
        }
    }
}

// A RIFF or LIST chunk of the given form: its inner chunks.
bool IsForm(const Chunk& chunk, const char* form) {
    return (Is(chunk.id, "RIFF") || Is(chunk.id, "LIST")) && chunk.size >= 4 &&
           Is(chunk.data, form);
}

struct Event {
    uint32_t tick;
    int order;  // at one tick: notes end, then settings change, then notes start
    uint8_t bytes[6];
    uint8_t length;
};

class Builder {
public:
    bool sequence = false;
    uint32_t end = 0;
    std::vector<Event> events;

    void Add(int64_t tick, int order, const uint8_t* bytes, uint8_t length) {
        if (events.size() >= MaxEvents) return;
        Event event;
        event.tick = static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(tick, 0), MaxTick));
        event.order = order;
        memcpy(event.bytes, bytes, length);
        event.length = length;
        events.push_back(event);
        end = std::max(end, event.tick);
    }
    void Channel(int64_t tick, int order, uint8_t status, uint8_t a, uint8_t b) {
        uint8_t bytes[3] = {status, static_cast<uint8_t>(a & 0x7F), static_cast<uint8_t>(b & 0x7F)};
        uint8_t kind = status & 0xF0;
        Add(tick, order, bytes, kind == 0xC0 || kind == 0xD0 ? 2 : 3);
    }

    void Sequence(const Chunk& seqt);
    void Tempo(const Chunk& tetr);
    void Band(const Chunk& dmbt);
    void Track(const Chunk& dmtk);

private:
    void Items(const Chunk& list, size_t minimum, void (Builder::*item)(const uint8_t*));
    void Note(const uint8_t* item);
    void Curve(const uint8_t* item);
    void TempoItem(const uint8_t* item);
    void Instrument(const uint8_t* bins, size_t size, int64_t tick);

    size_t itemSize_ = 0;
};

// An item list: its item size, then the items; an item smaller than we need
// makes the list unreadable.
void Builder::Items(const Chunk& list, size_t minimum, void (Builder::*item)(const uint8_t*)) {
    if (list.size < 4) return;
    size_t stride = Get32(list.data);
    if (stride < minimum || stride > 1024) return;
    itemSize_ = stride;
    for (size_t at = 4; list.size - at >= stride; at += stride) (this->*item)(list.data + at);
}

void Builder::Note(const uint8_t* item) {
    int64_t tick =
        int64_t(static_cast<int32_t>(Get32(item))) + static_cast<int16_t>(Get16(item + 12));
    int32_t duration = static_cast<int32_t>(Get32(item + 4));
    uint8_t channel = Get32(item + 8) & 0x0F;
    uint8_t kind = item[14] & 0xF0;
    uint8_t a = item[15], b = item[16];
    switch (kind) {
        case 0x90:
            if (b == 0) break;
            Channel(tick, 2, 0x90 | channel, a, b);
            Channel(tick + std::max(duration, 0), 0, 0x80 | channel, a, 0);
            break;
        case 0xA0:
        case 0xB0:
        case 0xC0:
        case 0xD0:
        case 0xE0:
            Channel(tick, 1, kind | channel, a, b);
            break;
        default:
            break;
    }
}

// A curve moves a controller, the pitch wheel or the pressure from one value to
// another over its duration; a few steps of a line are close enough.
void Builder::Curve(const uint8_t* item) {
    int64_t start =
        int64_t(static_cast<int32_t>(Get32(item))) + static_cast<int16_t>(Get16(item + 16));
    int32_t duration = std::max(static_cast<int32_t>(Get32(item + 4)), 0);
    uint8_t channel = Get32(item + 12) & 0x0F;
    int from = static_cast<int16_t>(Get16(item + 18));
    int to = static_cast<int16_t>(Get16(item + 20));
    uint8_t type = item[24];
    uint8_t controller = item[26];
    const int steps = duration > 0 ? 16 : 0;
    for (int step = 0; step <= steps; ++step) {
        int value = steps ? from + (to - from) * step / steps : to;
        int64_t tick = start + (steps ? int64_t(duration) * step / steps : 0);
        switch (type) {
            case 3:  // pitch wheel, 0..16383
                value = std::min(std::max(value, 0), 16383);
                Channel(tick, 1, 0xE0 | channel, value & 0x7F, value >> 7);
                break;
            case 4:
                Channel(tick, 1, 0xB0 | channel, controller, value);
                break;
            case 5:
                Channel(tick, 1, 0xD0 | channel, value, 0);
                break;
            default:
                break;
        }
    }
}

void Builder::TempoItem(const uint8_t* item) {
    double bpm;
    memcpy(&bpm, item + itemSize_ - 8, 8);
    if (!(bpm >= 1.0 && bpm <= 1000.0)) return;
    uint32_t micros = static_cast<uint32_t>(60000000.0 / bpm + 0.5);
    uint8_t bytes[6] = {0xFF,
                        0x51,
                        0x03,
                        static_cast<uint8_t>(micros >> 16),
                        static_cast<uint8_t>(micros >> 8),
                        static_cast<uint8_t>(micros)};
    Add(static_cast<int32_t>(Get32(item)), 1, bytes, 6);
}

void Builder::Sequence(const Chunk& seqt) {
    sequence = true;
    EachChunk(seqt.data, seqt.size, [this](const Chunk& chunk) {
        if (Is(chunk.id, "evtl")) Items(chunk, 17, &Builder::Note);
        if (Is(chunk.id, "curl")) Items(chunk, 27, &Builder::Curve);
    });
}

void Builder::Tempo(const Chunk& tetr) {
    Items(tetr, 12, &Builder::TempoItem);
}

void Builder::Instrument(const uint8_t* bins, size_t size, int64_t tick) {
    if (size < 34) return;
    uint32_t patch = Get32(bins);
    uint8_t channel = Get32(bins + 24) & 0x0F;
    uint32_t flags = Get32(bins + 28);
    if (flags & 0x01) {      // patch
        if (flags & 0x02) {  // bank select
            Channel(tick, 1, 0xB0 | channel, 0, (patch >> 16) & 0x7F);
            Channel(tick, 1, 0xB0 | channel, 32, (patch >> 8) & 0x7F);
        }
        Channel(tick, 1, 0xC0 | channel, patch & 0x7F, 0);
    }
    if (flags & 0x20) Channel(tick, 1, 0xB0 | channel, 10, bins[32]);  // pan
    if (flags & 0x40) Channel(tick, 1, 0xB0 | channel, 7, bins[33]);   // volume
}

void Builder::Band(const Chunk& dmbt) {
    EachChunk(dmbt.data + 4, dmbt.size - 4, [this](const Chunk& list) {
        if (!IsForm(list, "lbdl")) return;
        EachChunk(list.data + 4, list.size - 4, [this](const Chunk& band) {
            if (!IsForm(band, "lbnd")) return;
            int64_t tick = 0;
            EachChunk(band.data + 4, band.size - 4, [this, &tick](const Chunk& part) {
                // 'bd2h' gives the logical time, then the time the band sounds.
                if (Is(part.id, "bdih") && part.size >= 4)
                    tick = static_cast<int32_t>(Get32(part.data));
                if (Is(part.id, "bd2h") && part.size >= 8)
                    tick = static_cast<int32_t>(Get32(part.data + 4));
                if (!IsForm(part, "DMBD")) return;
                EachChunk(part.data + 4, part.size - 4, [this, tick](const Chunk& lbil) {
                    if (!IsForm(lbil, "lbil")) return;
                    EachChunk(lbil.data + 4, lbil.size - 4, [this, tick](const Chunk& lbin) {
                        if (!IsForm(lbin, "lbin")) return;
                        EachChunk(lbin.data + 4, lbin.size - 4, [this, tick](const Chunk& bins) {
                            if (Is(bins.id, "bins")) Instrument(bins.data, bins.size, tick);
                        });
                    });
                });
            });
        });
    });
}

void Builder::Track(const Chunk& dmtk) {
    EachChunk(dmtk.data + 4, dmtk.size - 4, [this](const Chunk& chunk) {
        if (Is(chunk.id, "seqt")) Sequence(chunk);
        if (Is(chunk.id, "tetr")) Tempo(chunk);
        if (IsForm(chunk, "DMBT")) Band(chunk);
    });
}

void PutNumber(std::vector<uint8_t>* out, uint32_t value) {
    uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = value & 0x7F;
        value >>= 7;
    } while (value && n < 4);
    while (n-- > 0) out->push_back(bytes[n] | (n ? 0x80 : 0));
}

void Put32Big(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

bool SegmentToMidi(const uint8_t* data, size_t size, std::vector<uint8_t>* midi, int* repeats) {
    if (size < 12 || !Is(data, "RIFF") || !Is(data + 8, "DMSG")) return false;
    size_t body = std::min<size_t>(Get32(data + 4), size - 8);
    if (body < 4) return false;
    Builder builder;
    uint32_t length = 0;
    uint32_t repeatCount = 0;
    EachChunk(data + 12, body - 4, [&](const Chunk& chunk) {
        if (Is(chunk.id, "segh") && chunk.size >= 8) {
            repeatCount = Get32(chunk.data);
            int32_t stated = static_cast<int32_t>(Get32(chunk.data + 4));
            length = static_cast<uint32_t>(std::min<int64_t>(std::max(stated, 0), MaxTick));
        }
        if (IsForm(chunk, "trkl")) {
            EachChunk(chunk.data + 4, chunk.size - 4, [&](const Chunk& track) {
                if (IsForm(track, "DMTK")) builder.Track(track);
            });
        }
    });
    if (!builder.sequence) return false;

    // The synthesizer ends a song at its last event; a key pressure for a key
    // that is not sounding marks the segment's stated end without a sound.
    if (length > builder.end) {
        const uint8_t mark[] = {0xA0, 0, 0};
        builder.Add(length, 1, mark, 3);
    }
    std::stable_sort(builder.events.begin(), builder.events.end(),
                     [](const Event& a, const Event& b) {
                         return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
                     });
    std::vector<uint8_t> track;
    uint32_t now = 0;
    for (const Event& event : builder.events) {
        PutNumber(&track, event.tick - now);
        now = event.tick;
        track.insert(track.end(), event.bytes, event.bytes + event.length);
    }
    PutNumber(&track, std::max(length, builder.end) - now);
    const uint8_t endOfTrack[] = {0xFF, 0x2F, 0x00};
    track.insert(track.end(), endOfTrack, endOfTrack + 3);

    midi->clear();
    const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, Ticks >> 8, Ticks & 0xFF};
    midi->insert(midi->end(), header, header + sizeof header);
    const uint8_t trackId[] = {'M', 'T', 'r', 'k'};
    midi->insert(midi->end(), trackId, trackId + 4);
    Put32Big(midi, static_cast<uint32_t>(track.size()));
    midi->insert(midi->end(), track.begin(), track.end());
    *repeats = repeatCount == RepeatInfinite
                   ? RepeatForever
                   : static_cast<int>(std::min<uint32_t>(repeatCount, 0x7FFFFFFF));
    return true;
}

}  // namespace sound
