// MIDI through the TiMidity that SDL_mixer carries, with the freepats
// instrument patches from the folder "freepats" beside the module that holds
// this code (its timidity.cfg names the patches relative to that folder).
// TiMidity's configuration is global to the process: it is read once, on the
// caller's thread, which opens every song. A song's own rendering and freeing
// touch only that song, so the mixing thread needs no lock.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/System.h"
#include "sound/decode/Songs.h"

#include "SDL.h"
#include "timidity.h"

namespace sound {
namespace {

const int Rate = 44100;
const int BlockFrames = 1024;
// Real MIDI files are a few hundred KiB at most.
const size_t MaxMidiSize = 16u << 20;

std::string patchFolder;
bool synthReady = false;

std::string DefaultPatchFolder() {
    char path[1024];
    if (!platform::ModulePathOf(reinterpret_cast<const void*>(&DefaultPatchFolder), path,
                                sizeof path))
        return std::string();
    std::string folder(path);
    size_t slash = folder.find_last_of("\\/");
    folder.erase(slash == std::string::npos ? 0 : slash + 1);
    return folder + "freepats";
}

// A program the patch set lacks borrows the nearest one of its family of
// eight (pianos, organs, guitars...), or failing that the nearest at all; a
// missing drum borrows the nearest drum. No part stays silent.
void FillGaps(ToneBankElement* tones, bool drums) {
    bool present[128];
    for (int i = 0; i < 128; ++i) present[i] = tones[i].name != nullptr;
    for (int i = 0; i < 128; ++i) {
        if (present[i]) continue;
        int best = -1;
        int family = i & ~7;
        for (int distance = 1; distance < 128 && best < 0; ++distance) {
            for (int candidate : {i - distance, i + distance}) {
                if (candidate < 0 || candidate > 127 || !present[candidate]) continue;
                if (!drums && distance < 8 && (candidate & ~7) != family) continue;
                best = candidate;
                break;
            }
        }
        if (best < 0) continue;
        char* name = static_cast<char*>(malloc(strlen(tones[best].name) + 1));
        if (!name) continue;
        strcpy(name, tones[best].name);
        tones[i] = tones[best];
        tones[i].name = name;
        // A drum sounds at its own pitch, not at the number it stands in for.
        if (drums && tones[i].note == -1) tones[i].note = best;
    }
}

// The configured tone names are shared by every song; a song with no notes
// reaches them without changing TiMidity.
void FillConfiguredGaps() {
    static const uint8_t empty[] = {'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 0, 0,    1,    0,
                                    96,  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
    SDL_AudioSpec format = {Rate, AUDIO_F32SYS, 2, BlockFrames};
    SDL_RWops* rw = SDL_RWFromConstMem(empty, sizeof empty);
    MidiSong* song = Timidity_LoadSong(rw, &format);
    SDL_RWclose(rw);
    if (!song) return;
    if (song->tonebank[0] && song->tonebank[0]->tone) FillGaps(song->tonebank[0]->tone, false);
    if (song->drumset[0] && song->drumset[0]->tone) FillGaps(song->drumset[0]->tone, true);
    Timidity_FreeSong(song);
}

bool StartSynth() {
    if (synthReady) return true;
    if (patchFolder.empty()) patchFolder = DefaultPatchFolder();
    std::string config = patchFolder + "/timidity.cfg";
    if (Timidity_Init(config.c_str()) != 0) {
        Timidity_Exit();
        return false;
    }
    FillConfiguredGaps();
    synthReady = true;
    return true;
}

class MidiSource : public Source {
public:
    MidiSource(MidiSong* song, int repeats, uint32_t loopMs)
        : song_(song), repeats_(repeats), loopMs_(loopMs) {}
    ~MidiSource() override { Timidity_FreeSong(song_); }
    int Rate() const override { return sound::Rate; }
    size_t Read(float* out, size_t frames) override;

private:
    bool RenderBlock();

    MidiSong* song_;
    int repeats_;
    uint32_t loopMs_;
    float block_[BlockFrames * 2];
    size_t blockFrames_ = 0;
    size_t blockAt_ = 0;
    bool ended_ = false;
};

bool MidiSource::RenderBlock() {
    blockAt_ = 0;
    blockFrames_ = 0;
    for (int attempt = 0; attempt < 2 && blockFrames_ == 0; ++attempt) {
        if (!Timidity_IsActive(song_)) {
            if (repeats_ == 0) return false;
            if (repeats_ > 0) --repeats_;
            Timidity_Start(song_);
            if (loopMs_) Timidity_Seek(song_, loopMs_);
        }
        const Sint32 bytes = BlockFrames * 2 * sizeof(float);
        int got = Timidity_PlaySome(song_, block_, bytes);
        if (got == bytes) {
            blockFrames_ = BlockFrames;
        } else if (got > 0) {
            // At the song's end TiMidity leaves the last part block in its own
            // buffer; convert it as its float output would.
            size_t n = static_cast<size_t>(song_->buffered_count);
            if (n > BlockFrames) n = BlockFrames;
            for (size_t i = 0; i < n * 2; ++i)
                block_[i] = static_cast<float>(song_->common_buffer[i]) / 2147483647.0f;
            blockFrames_ = n;
        }
    }
    return blockFrames_ > 0;
}

size_t MidiSource::Read(float* out, size_t frames) {
    size_t done = 0;
    while (done < frames && !ended_) {
        if (blockAt_ >= blockFrames_ && !RenderBlock()) {
            ended_ = true;
            break;
        }
        size_t n = blockFrames_ - blockAt_;
        if (n > frames - done) n = frames - done;
        memcpy(out + done * 2, block_ + blockAt_ * 2, n * 2 * sizeof(float));
        blockAt_ += n;
        done += n;
    }
    return done;
}

}  // namespace

void SetPatchFolder(const char* folder) {
    if (synthReady) {
        Timidity_Exit();
        synthReady = false;
    }
    patchFolder = folder ? folder : "";
}

std::unique_ptr<Source> OpenMidiSong(std::vector<uint8_t> midi, int repeats, uint32_t loopMs,
                                     OpenError* error) {
    std::vector<uint8_t> clean;
    if (midi.size() > MaxMidiSize || !CleanMidi(midi.data(), midi.size(), &clean)) {
        if (error) *error = OpenError::Format;
        return nullptr;
    }
    if (!StartSynth()) {
        if (error) *error = OpenError::FileNotFound;
        return nullptr;
    }
    SDL_AudioSpec format = {Rate, AUDIO_F32SYS, 2, BlockFrames};
    SDL_RWops* rw = SDL_RWFromConstMem(clean.data(), static_cast<int>(clean.size()));
    MidiSong* song = Timidity_LoadSong(rw, &format);
    SDL_RWclose(rw);
    if (!song) {
        if (error) *error = OpenError::Format;
        return nullptr;
    }
    Timidity_Start(song);
    if (error) *error = OpenError::None;
    return std::unique_ptr<Source>(new MidiSource(song, repeats, loopMs));
}

}  // namespace sound
