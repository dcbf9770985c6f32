#include "sound/output/Output.h"

namespace sound {

// No waveOut here: the native build plays through the other outputs.
std::unique_ptr<Output> OpenWaveOut(Mixer&) {
    return nullptr;
}

std::vector<std::string> WaveOutDevices() {
    return {};
}

}  // namespace sound
