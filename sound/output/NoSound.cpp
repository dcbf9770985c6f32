/*
 * Stands in for a sound card with a thread that wakes every 20 ms, mixes and throws away as many
 * frames as wall-clock time since start says are due, then reports that total to the mixer as
 * played. The constructor starts the thread and the destructor sets quit and joins it, so the
 * mixer must outlive this output.
 */
#include <algorithm>
#include <atomic>
#include <chrono>

#include "sound/core/Threads.h"
#include "sound/output/Output.h"

namespace sound {

namespace {

// Keeps time like a sound card would, so sounds end when they should.
class NoSoundOutput : public Output {
public:
    explicit NoSoundOutput(Mixer& mixer_) : mixer(mixer_) { thread.Start(Run, this); }
    // The thread sees quit within one 20 ms sleep, so destruction waits at most about that long
    // plus one round of mixing.
    ~NoSoundOutput() override {
        quit.store(true);
        thread.Join();
    }
    const std::string& Name() const override { return name; }

private:
    static void Run(void* context) {
        NoSoundOutput& self = *static_cast<NoSoundOutput*>(context);
        using Clock = std::chrono::steady_clock;
        Clock::time_point start = Clock::now();
        uint64_t done = 0;
        std::vector<int16_t> block(4096 * 2);
        while (!self.quit.load()) {
            SleepMilliseconds(20);
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            // Due frames come from elapsed time times the mixer rate: after 0.5 s at 44100 Hz,
            // 22050 frames are due.
            uint64_t due = static_cast<uint64_t>(seconds * self.mixer.Rate());
            while (done < due) {
                // Mixing goes in chunks of at most 4096 frames, the stereo capacity of block, so a
                // long stall is caught up in several passes.
                size_t frames = static_cast<size_t>(std::min<uint64_t>(due - done, 4096));
                self.mixer.Mix(block.data(), frames);
                done += frames;
            }
            // The reported count is the total mixed, since nothing is held back in a queue here.
            self.mixer.SetPlayed(done);
        }
    }

    Mixer& mixer;
    std::string name = "NoSound";
    std::atomic<bool> quit{false};
    Thread thread;
};

}  // namespace

std::unique_ptr<Output> OpenNoSound(Mixer& mixer) {
    return std::unique_ptr<Output>(new NoSoundOutput(mixer));
}

}  // namespace sound
