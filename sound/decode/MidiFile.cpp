// Standard MIDI files (and RIFF RMID around them) are read here first and
// written out again in a plain form before the synthesizer sees them: its
// reader trusts lengths and counts (a negative length sends it backwards for
// ever, a zero division divides by zero, long times overflow). What we pass on
// has explicit status bytes, lengths that fit, and times it can count.
//
//   "MThd" length(BE32) format(BE16) tracks(BE16) division(BE16)
//   "MTrk" length(BE32) events: delta time (7 bits a byte, at most 4), then
//          a channel message (running status allowed), F0/F7 length data
//          (system exclusive) or FF type length data (meta)
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "sound/decode/Songs.h"

namespace sound {
namespace {

const size_t MaxTracks = 256;
const uint32_t DefaultTempo = 500000;  // microseconds per quarter note
// The synthesizer counts time in samples in 32 bits; four hours fit.
const double MaxMicroseconds = 4.0 * 3600 * 1000000;

uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

struct Event {
    uint64_t tick;
    uint8_t bytes[6];
    uint8_t length;
};

// Reads one track's events until its end-of-track or the first thing that does
// not parse; what came before is kept, as players do with damaged files.
void ReadTrack(const uint8_t* p, size_t size, std::vector<Event>* events, uint32_t* slowest) {
    size_t at = 0;
    uint64_t tick = 0;
    uint8_t status = 0;
    auto number = [&](uint32_t* value) {
        *value = 0;
        for (int i = 0; i < 4; ++i) {
            if (at >= size) return false;
            uint8_t c = p[at++];
            *value = (*value << 7) | (c & 0x7F);
            if (!(c & 0x80)) return true;
        }
        return false;
    };
    while (at < size) {
        uint32_t delta;
        if (!number(&delta)) return;
        tick += delta;
        uint8_t first = p[at];
        if (first & 0x80) {
            ++at;
        } else if (status == 0) {
            return;
        } else {
            first = status;  // running status: the byte is data
        }
        if (first == 0xF0 || first == 0xF7 || first == 0xFF) {
            uint8_t type = 0;
            if (first == 0xFF) {
                if (at >= size) return;
                type = p[at++];
            }
            uint32_t length;
            if (!number(&length) || length > size - at) return;
            if (first == 0xFF && type == 0x2F) return;
            if (first == 0xFF && type == 0x51 && length == 3) {
                uint32_t tempo = (p[at] << 16) | (p[at + 1] << 8) | p[at + 2];
                if (tempo > 0) {
                    *slowest = std::max(*slowest, tempo);
                    events->push_back({tick, {0xFF, 0x51, 0x03, p[at], p[at + 1], p[at + 2]}, 6});
                }
            }
            at += length;
            continue;
        }
        if (first >= 0xF0) return;  // no system common or real-time messages in files
        status = first;
        uint8_t kind = first & 0xF0;
        size_t count = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
        if (count > size - at) return;
        Event event = {
            tick, {first, p[at], count == 2 ? p[at + 1] : uint8_t(0)}, uint8_t(1 + count)};
        if ((event.bytes[1] | event.bytes[2]) & 0x80) return;
        at += count;
        events->push_back(event);
    }
}

// The synthesizer refuses two events further apart than it can count in one
// step (about 32767 ticks, fewer at slow tempos). A track of tempo events that
// restate the tempo in force keeps every step short without changing a sound.
std::vector<Event> TempoSteps(const std::vector<std::vector<Event>>& tracks, uint16_t division,
                              uint32_t slowest, uint64_t lastTick) {
    std::vector<Event> tempos;
    uint64_t end = 0;
    for (const std::vector<Event>& events : tracks) {
        for (const Event& event : events) {
            if (event.tick > lastTick) break;
            end = std::max(end, event.tick);
            if (event.bytes[0] == 0xFF) tempos.push_back(event);
        }
    }
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    double samplesPerTick = slowest / 1e6 * 44100 / division;
    uint64_t gap = static_cast<uint64_t>(0x7FFFFFFF / (samplesPerTick + 1) / 2);
    gap = std::max<uint64_t>(1, std::min<uint64_t>(gap, 16384));

    std::vector<Event> steps;
    Event current = {0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, 6};  // 500000 us
    size_t next = 0;
    for (uint64_t tick = gap; tick < end; tick += gap) {
        while (next < tempos.size() && tempos[next].tick <= tick) current = tempos[next++];
        current.tick = tick;
        steps.push_back(current);
    }
    return steps;
}

}  // namespace

void PutMidiNumber(std::vector<uint8_t>* out, uint32_t value) {
    uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = value & 0x7F;
        value >>= 7;
    } while (value && n < 4);
    while (n-- > 0) out->push_back(bytes[n] | (n ? 0x80 : 0));
}

void PutBe32(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<uint8_t>(value >> shift));
}

bool CleanMidi(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
    // RIFF RMID: the MIDI file is the body of its "data" chunk.
    if (size >= 12 && memcmp(data, "RIFF", 4) == 0 && memcmp(data + 8, "RMID", 4) == 0) {
        size_t at = 12;
        const uint8_t* inner = nullptr;
        size_t innerSize = 0;
        while (size - at >= 8) {
            uint32_t length = data[at + 4] | (data[at + 5] << 8) | (data[at + 6] << 16) |
                              (static_cast<uint32_t>(data[at + 7]) << 24);
            size_t body = std::min<size_t>(length, size - at - 8);
            if (memcmp(data + at, "data", 4) == 0) {
                inner = data + at + 8;
                innerSize = body;
                break;
            }
            if (length > size - at - 8) break;
            at += 8 + body + (body & 1);
        }
        if (!inner) return false;
        data = inner;
        size = innerSize;
    }
    if (size < 14 || memcmp(data, "MThd", 4) != 0) return false;
    uint32_t headerLength = Be32(data + 4);
    if (headerLength < 6 || headerLength > size - 8) return false;
    uint16_t tracks = static_cast<uint16_t>((data[10] << 8) | data[11]);
    uint16_t division = static_cast<uint16_t>((data[12] << 8) | data[13]);
    // Time codes instead of beats are not for this synthesizer.
    if (division == 0 || division & 0x8000) return false;

    std::vector<std::vector<Event>> read;
    uint32_t slowest = DefaultTempo;
    size_t at = 8 + headerLength;
    while (size - at >= 8 && read.size() < std::min<size_t>(tracks, MaxTracks)) {
        uint32_t length = Be32(data + at + 4);
        size_t body = std::min<size_t>(length, size - at - 8);
        if (memcmp(data + at, "MTrk", 4) == 0) {
            read.emplace_back();
            ReadTrack(data + at + 8, body, &read.back(), &slowest);
        }
        at += 8 + body;
    }
    if (read.empty()) return false;

    // Within four hours at the slowest tempo, and within what a delta time can say.
    uint64_t lastTick =
        std::min<uint64_t>(static_cast<uint64_t>(MaxMicroseconds * division / slowest), 0x0FFFFFFF);
    std::vector<Event> steps = TempoSteps(read, division, slowest, lastTick);
    if (!steps.empty()) read.push_back(std::move(steps));
    out->clear();
    const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    out->insert(out->end(), header, header + sizeof header);
    out->push_back(static_cast<uint8_t>(read.size() >> 8));
    out->push_back(static_cast<uint8_t>(read.size()));
    out->push_back(static_cast<uint8_t>(division >> 8));
    out->push_back(static_cast<uint8_t>(division));
    for (const std::vector<Event>& events : read) {
        std::vector<uint8_t> track;
        uint64_t now = 0;
        for (const Event& event : events) {
            if (event.tick > lastTick) break;
            PutMidiNumber(&track, static_cast<uint32_t>(event.tick - now));
            now = event.tick;
            track.insert(track.end(), event.bytes, event.bytes + event.length);
        }
        const uint8_t end[] = {0, 0xFF, 0x2F, 0};
        track.insert(track.end(), end, end + sizeof end);
        out->insert(out->end(), {'M', 'T', 'r', 'k'});
        PutBe32(out, static_cast<uint32_t>(track.size()));
        out->insert(out->end(), track.begin(), track.end());
    }
    return true;
}

}  // namespace sound
