// Writes the same notes as a standard MIDI file and as a DirectMusic segment
// (sequence, tempo and band tracks), for tests, seeds and benchmarks.
#pragma once

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "tests/support/ByteWriter.h"

namespace songwriter {

const uint32_t Quarter = 768;  // ticks per quarter note in both files

struct Note {
    uint32_t tick, duration;
    uint8_t channel, key, velocity;
};
struct Program {
    uint32_t tick;
    uint8_t channel, program;
};

struct Song {
    double bpm = 120.0;
    uint32_t length = 0;  // in ticks; the segment's stated length and the MIDI end
    uint32_t repeats = 0;
    std::vector<Note> notes;
    std::vector<Program> programs;  // a band track in the segment
};

// A tune over three channels: piano chords, a bass line and drums; its last
// chord ends at its length.
inline Song Tune(int bars) {
    Song song;
    song.bpm = 132.0;
    song.length = static_cast<uint32_t>(bars) * 4 * Quarter;
    song.programs = {{0, 0, 0}, {0, 1, 33}};
    if (bars > 2) song.programs.push_back({8 * Quarter, 0, 48});  // strings from the third bar
    static const uint8_t roots[] = {60, 65, 67, 62};
    for (int bar = 0; bar < bars; ++bar) {
        uint32_t start = static_cast<uint32_t>(bar) * 4 * Quarter;
        uint8_t root = roots[bar % 4];
        for (uint8_t step : {0, 4, 7})
            song.notes.push_back({start, 4 * Quarter, 0, uint8_t(root + step), 90});
        for (uint32_t beat = 0; beat < 4; ++beat) {
            song.notes.push_back({start + beat * Quarter, Quarter / 2, 1, uint8_t(root - 24), 100});
            song.notes.push_back({start + beat * Quarter, Quarter / 4, 9,
                                  beat % 2 ? uint8_t(38) : uint8_t(36), 110});
        }
    }
    return song;
}

struct Event {
    uint32_t tick;
    int order;
    std::vector<uint8_t> bytes;
};

inline void PutNumber(std::vector<uint8_t>* out, uint32_t value) {
    uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = value & 0x7F;
        value >>= 7;
    } while (value && n < 4);
    while (n-- > 0) out->push_back(bytes[n] | (n ? 0x80 : 0));
}

inline std::vector<uint8_t> Midi(const Song& song) {
    std::vector<Event> events;
    uint32_t micros = static_cast<uint32_t>(60000000.0 / song.bpm + 0.5);
    events.push_back(
        {0, 1, {0xFF, 0x51, 0x03, uint8_t(micros >> 16), uint8_t(micros >> 8), uint8_t(micros)}});
    for (const Program& p : song.programs)
        events.push_back({p.tick, 1, {uint8_t(0xC0 | p.channel), p.program}});
    for (const Note& n : song.notes) {
        events.push_back({n.tick, 2, {uint8_t(0x90 | n.channel), n.key, n.velocity}});
        events.push_back({n.tick + n.duration, 0, {uint8_t(0x80 | n.channel), n.key, 0}});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> track;
    uint32_t now = 0;
    for (const Event& e : events) {
        PutNumber(&track, e.tick - now);
        now = e.tick;
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    PutNumber(&track, std::max(song.length, now) - now);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    ByteWriter w;
    w.Raw("MThd", 4).U32Be(6).U16Be(0).U16Be(1).U16Be(Quarter);
    w.Raw("MTrk", 4).U32Be(static_cast<uint32_t>(track.size())).Raw(track);
    return w.Bytes;
}

// A RIFF chunk or list: id (and form), then the body, padded to an even size.
inline std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& body) {
    ByteWriter w;
    w.Raw(id, 4).U32(static_cast<uint32_t>(body.size())).Raw(body);
    if (body.size() & 1) w.U8(0);
    return w.Bytes;
}
inline std::vector<uint8_t> Form(const char* id, const char* form,
                                 std::vector<std::vector<uint8_t>> parts) {
    ByteWriter w;
    w.Raw(form, 4);
    for (const std::vector<uint8_t>& part : parts) w.Raw(part);
    return Chunk(id, w.Bytes);
}

inline std::vector<uint8_t> TrackHeader(const char* ckid, const char* fccType) {
    ByteWriter w;
    w.Zeros(16).U32(0).U32(1);
    if (ckid)
        w.Raw(ckid, 4);
    else
        w.U32(0);
    if (fccType)
        w.Raw(fccType, 4);
    else
        w.U32(0);
    return Chunk("trkh", w.Bytes);
}

inline std::vector<uint8_t> SequenceTrack(const Song& song) {
    ByteWriter events;
    events.U32(20);
    for (const Note& n : song.notes) {
        events.U32(n.tick)
            .U32(n.duration)
            .U32(n.channel)
            .U16(0)
            .U8(0x90)
            .U8(n.key)
            .U8(n.velocity)
            .Zeros(3);
    }
    return Form("RIFF", "DMTK",
                {TrackHeader("seqt", nullptr), Chunk("seqt", Chunk("evtl", events.Bytes))});
}

inline std::vector<uint8_t> TempoTrack(const Song& song) {
    ByteWriter items;
    items.U32(16).U32(0).U32(0);
    items.Raw(&song.bpm, 8);
    return Form("RIFF", "DMTK", {TrackHeader("tetr", nullptr), Chunk("tetr", items.Bytes)});
}

inline std::vector<uint8_t> BandTrack(const Song& song) {
    std::vector<std::vector<uint8_t>> bands;
    for (const Program& p : song.programs) {
        ByteWriter bins;
        bins.U32(p.program).U32(0).Zeros(16).U32(p.channel).U32(0x01).U8(64).U8(100).U16(0).U32(0);
        ByteWriter header;
        // The logical time may come before the time the band sounds.
        header.U32(0).U32(p.tick);
        std::vector<uint8_t> band =
            Form("RIFF", "DMBD",
                 {Form("LIST", "lbil", {Form("LIST", "lbin", {Chunk("bins", bins.Bytes)})})});
        bands.push_back(Form("LIST", "lbnd", {Chunk("bd2h", header.Bytes), band}));
    }
    return Form(
        "RIFF", "DMTK",
        {TrackHeader(nullptr, "DMBT"), Form("RIFF", "DMBT", {Form("LIST", "lbdl", bands)})});
}

inline std::vector<uint8_t> SegmentHeader(const Song& song) {
    ByteWriter w;
    w.U32(song.repeats).U32(song.length).U32(0).U32(0).U32(0).U32(0);
    return Chunk("segh", w.Bytes);
}

inline std::vector<uint8_t> Segment(const Song& song) {
    return Form("RIFF", "DMSG",
                {SegmentHeader(song),
                 Form("LIST", "trkl", {TempoTrack(song), BandTrack(song), SequenceTrack(song)})});
}

// A segment a composition engine would have to write the notes of: a style
// track (its body left out) and a band track, no sequence.
inline std::vector<uint8_t> StyleSegment(const Song& song) {
    std::vector<uint8_t> style =
        Form("RIFF", "DMTK", {TrackHeader(nullptr, "DMST"), Form("LIST", "sttr", {})});
    return Form(
        "RIFF", "DMSG",
        {SegmentHeader(song), Form("LIST", "trkl", {TempoTrack(song), BandTrack(song), style})});
}

}  // namespace songwriter
