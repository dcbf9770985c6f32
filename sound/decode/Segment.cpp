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

uint32_t Clamp(int64_t tick) {
    return static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(tick, 0), MaxTick));
}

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
    uint32_t from;  // a note's end belongs where the note starts
    int order;      // at one tick: notes end, then settings change, then notes start
    uint8_t bytes[6];
    uint8_t length;
};

class Builder {
public:
    bool sequence = false;
    uint32_t end = 0;
    std::vector<Event> events;

    void Add(int64_t tick, int order, const uint8_t* bytes, uint8_t length, int64_t from = -1) {
        if (events.size() >= MaxEvents) return;
        Event event;
        event.tick = Clamp(tick);
        event.from = from < 0 ? event.tick : Clamp(from);
        event.order = order;
        memcpy(event.bytes, bytes, length);
        event.length = length;
        events.push_back(event);
        end = std::max(end, event.tick);
    }
    void Channel(int64_t tick, int order, uint8_t status, uint8_t a, uint8_t b, int64_t from = -1) {
        uint8_t bytes[3] = {status, static_cast<uint8_t>(a & 0x7F), static_cast<uint8_t>(b & 0x7F)};
        uint8_t kind = status & 0xF0;
        Add(tick, order, bytes, kind == 0xC0 || kind == 0xD0 ? 2 : 3, from);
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
            Channel(tick + std::max(duration, 0), 0, 0x80 | channel, a, 0, tick);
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

bool IsTempo(const Event& event) {
    return event.length == 6 && event.bytes[0] == 0xFF && event.bytes[1] == 0x51;
}

uint32_t TempoOf(const Event& event) {
    return (event.bytes[3] << 16) | (event.bytes[4] << 8) | event.bytes[5];
}

// The tempo event in force just before tick (null: the default tempo).
const Event* TempoBefore(const std::vector<Event>& events, uint32_t tick) {
    const Event* found = nullptr;
    for (const Event& event : events)
        if (IsTempo(event) && event.tick < tick) found = &event;
    return found;
}

// Milliseconds from the start to tick, through the tempo changes.
uint32_t Milliseconds(const std::vector<Event>& events, uint32_t tick) {
    double micros = 0;
    uint32_t at = 0, tempo = 500000;
    for (const Event& event : events) {
        if (event.tick >= tick) break;
        if (!IsTempo(event)) continue;
        micros += double(event.tick - at) * tempo / Ticks;
        at = event.tick;
        tempo = TempoOf(event);
    }
    micros += double(tick - at) * tempo / Ticks;
    return static_cast<uint32_t>(std::min(micros / 1000 + 0.5, 4e9));
}

// Copies the events that start in [from, to) so that from lands at at; notes
// still sounding at to end there.
void CopyRange(const std::vector<Event>& events, uint32_t from, uint32_t to, uint32_t at,
               std::vector<Event>* out) {
    for (const Event& event : events) {
        if (event.from < from || event.from >= to || out->size() >= MaxEvents) continue;
        Event copy = event;
        copy.tick = Clamp(int64_t(at) + std::min(event.tick, to) - from);
        copy.from = Clamp(int64_t(at) + event.from - from);
        out->push_back(copy);
    }
}

}  // namespace

bool SegmentToMidi(const uint8_t* data, size_t size, std::vector<uint8_t>* midi, int* repeats,
                   uint32_t* loopMs) {
    if (size < 12 || !Is(data, "RIFF") || !Is(data + 8, "DMSG")) return false;
    size_t body = std::min<size_t>(Get32(data + 4), size - 8);
    if (body < 4) return false;
    Builder builder;
    uint32_t length = 0, loopStart = 0, loopEnd = 0;
    uint32_t repeatCount = 0;
    EachChunk(data + 12, body - 4, [&](const Chunk& chunk) {
        if (Is(chunk.id, "segh") && chunk.size >= 8) {
            repeatCount = Get32(chunk.data);
            length = Clamp(static_cast<int32_t>(Get32(chunk.data + 4)));
            if (chunk.size >= 20) {
                loopStart = Clamp(static_cast<int32_t>(Get32(chunk.data + 12)));
                loopEnd = Clamp(static_cast<int32_t>(Get32(chunk.data + 16)));
            }
        }
        if (IsForm(chunk, "trkl")) {
            EachChunk(chunk.data + 4, chunk.size - 4, [&](const Chunk& track) {
                if (IsForm(track, "DMTK")) builder.Track(track);
            });
        }
    });
    if (!builder.sequence) return false;

    auto byTime = [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    };
    std::vector<Event>& events = builder.events;
    std::stable_sort(events.begin(), events.end(), byTime);
    length = std::max(length, builder.end);
    *repeats = repeatCount == RepeatInfinite
                   ? RepeatForever
                   : static_cast<int>(std::min<uint32_t>(repeatCount, 0x7FFFFFFF));
    *loopMs = 0;

    // A loop inside the segment: the part up to its end plays first, then the
    // loop as often as the header says, then the rest. Played for ever, the
    // synthesizer goes back to the loop's start each time instead.
    std::vector<Event> out;
    uint32_t end = length;
    if (repeatCount != 0 && loopEnd > loopStart && loopEnd <= length) {
        CopyRange(events, 0, loopEnd, 0, &out);
        if (repeatCount == RepeatInfinite) {
            end = loopEnd;
            *loopMs = Milliseconds(events, loopStart);
        } else {
            uint32_t span = loopEnd - loopStart;
            const Event* startTempo = TempoBefore(events, loopStart + 1);
            const Event* endTempo = TempoBefore(events, loopEnd);
            uint64_t copies = std::min<uint64_t>(repeatCount, (MaxTick - length) / span);
            for (uint64_t k = 0; k < copies && out.size() < MaxEvents; ++k) {
                uint32_t at = static_cast<uint32_t>(loopEnd + k * span);
                if (startTempo != endTempo) {
                    Event tempo = startTempo
                                      ? *startTempo
                                      : Event{0, 0, 1, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, 6};
                    tempo.tick = tempo.from = at;
                    out.push_back(tempo);
                }
                CopyRange(events, loopStart, loopEnd, at, &out);
            }
            uint32_t tail = static_cast<uint32_t>(loopEnd + copies * span);
            CopyRange(events, loopEnd, MaxTick + 1, tail, &out);
            end = static_cast<uint32_t>(length + copies * span);
            *repeats = 0;
        }
        std::stable_sort(out.begin(), out.end(), byTime);
    } else {
        out.swap(events);
    }

    // The synthesizer ends a song at its last event; a key pressure for a key
    // that is not sounding marks the segment's stated end without a sound.
    uint32_t last = out.empty() ? 0 : out.back().tick;
    if (end > last) out.push_back(Event{end, end, 1, {0xA0, 0, 0}, 3});

    std::vector<uint8_t> track;
    uint32_t now = 0;
    for (const Event& event : out) {
        PutMidiNumber(&track, event.tick - now);
        now = event.tick;
        track.insert(track.end(), event.bytes, event.bytes + event.length);
    }
    const uint8_t endOfTrack[] = {0x00, 0xFF, 0x2F, 0x00};
    track.insert(track.end(), endOfTrack, endOfTrack + sizeof endOfTrack);

    midi->clear();
    const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, Ticks >> 8, Ticks & 0xFF};
    midi->insert(midi->end(), header, header + sizeof header);
    const uint8_t trackId[] = {'M', 'T', 'r', 'k'};
    midi->insert(midi->end(), trackId, trackId + 4);
    PutBe32(midi, static_cast<uint32_t>(track.size()));
    midi->insert(midi->end(), track.begin(), track.end());
    return true;
}

}  // namespace sound
