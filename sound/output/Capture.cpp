/*
 * Mixes stereo frames into an ever-growing sample buffer only when Render is called, and reports
 * frames as played to the mixer, never past the count already rendered.
 */
#include "sound/output/Output.h"

#include <algorithm>

namespace sound {

void CaptureOutput::Render(size_t frames, bool played) {
    size_t start = samples.size();
    samples.resize(start + frames * 2);
    mixer.Mix(&samples[start], frames);
    rendered += frames;
    if (played) Play(frames);
}

void CaptureOutput::Play(size_t frames) {
    playedFrames = std::min(rendered, playedFrames + frames);
    mixer.SetPlayed(playedFrames);
}

}  // namespace sound
