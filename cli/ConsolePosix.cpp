/*
 * Carries out the console interface on POSIX systems. Texts arrive in Windows-1251, and Write
 * turns each byte of 0x80 and above into its UTF-8 form, taken from a table built on first use,
 * while ASCII runs go over as they are. Output and error each have a byte buffer tied to
 * descriptor 1 or 2. A write to error drains output first and then itself; output drains once 64
 * KiB gather, or on Flush. Arguments and the current folder go the other way, from UTF-8 into
 * Windows-1251. Interrupted reports the interrupt key only after WatchInterrupt has installed the
 * handler.
 */
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "Console.h"
#include "platform/CodePage.h"

namespace console {
namespace {

// The UTF-8 form of every Windows-1251 byte, made once: names go out by the
// hundred thousand.
struct Utf8Table {
    std::string Forms[256];
    Utf8Table() {
        // Starts at 1 because byte 0 would end the one-character text at once; Forms[0] stays
        // empty, and Write never looks it up, since 0 is below 0x80.
        for (int c = 1; c < 256; ++c) {
            char text[2] = {static_cast<char>(c), 0};
            Forms[c] = platform::Utf8FromCp1251(text);
        }
    }
};

struct Buffer {
    int Descriptor;
    std::string Bytes;
};
Buffer Buffers[2] = {{1, std::string()}, {2, std::string()}};
volatile sig_atomic_t InterruptFlag = 0;

// Loops because write may take fewer bytes than asked; the buffer is emptied whether or not
// everything went out.
void Drain(Buffer& buffer) {
    size_t done = 0;
    while (done < buffer.Bytes.size()) {
        ssize_t n =
            write(buffer.Descriptor, buffer.Bytes.data() + done, buffer.Bytes.size() - done);
        if (n <= 0) break;  // a closed pipe: the rest is dropped
        done += static_cast<size_t>(n);
    }
    buffer.Bytes.clear();
}

void OnInterrupt(int) {
    InterruptFlag = 1;
}

}  // namespace

bool Arguments(int argc, char** argv, std::vector<std::string>* out, size_t* bad) {
    out->clear();
    for (int i = 1; i < argc; ++i) {
        // Room for twice the UTF-8 length plus a terminator; the result is then cut at its first
        // NUL.
        std::string text(strlen(argv[i]) * 2 + 1, '\0');
        if (!platform::Cp1251FromUtf8(argv[i], &text[0], text.size())) {
            *bad = static_cast<size_t>(i - 1);
            return false;
        }
        text.resize(strlen(text.c_str()));
        out->push_back(text);
    }
    return true;
}

void Write(Stream stream, const char* text, size_t length) {
    static const Utf8Table table;
    if (stream == Err) Drain(Buffers[Out]);
    Buffer& buffer = Buffers[stream];
    // Runs of ASCII go over as they are.
    size_t run = 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) continue;
        buffer.Bytes.append(text + run, i - run);
        buffer.Bytes += table.Forms[c];
        run = i + 1;
    }
    buffer.Bytes.append(text + run, length - run);
    // Err goes out at once; Out waits until 65536 bytes (1 << 16) have gathered, or until Flush.
    if (stream == Err || buffer.Bytes.size() >= 1 << 16) Drain(buffer);
}

void Write(Stream stream, const std::string& text) {
    Write(stream, text.data(), text.size());
}

void Flush() {
    Drain(Buffers[Out]);
    Drain(Buffers[Err]);
}

bool IsTerminal(Stream stream) {
    return isatty(Buffers[stream].Descriptor) == 1;
}

int TerminalWidth() {
    struct winsize size = {};
    // A failed query or a width of 20 columns or fewer gives 80.
    if (ioctl(2, TIOCGWINSZ, &size) == 0 && size.ws_col > 20) return size.ws_col;
    return 80;
}

bool CurrentFolder(std::string* out) {
    char native[4096];
    if (!getcwd(native, sizeof native)) return false;
    char text[260];
    if (!platform::Cp1251FromUtf8(native, text, sizeof text)) return false;
    *out = text;
    return true;
}

uint64_t Milliseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // CLOCK_MONOTONIC does not jump when the wall clock is set, so differences give elapsed time;
    // e.g. 3 s and 250000000 ns give 3250 ms.
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

void WatchInterrupt() {
    signal(SIGINT, OnInterrupt);
    // Output into a closed pipe ("tez list x | head") ends quietly.
    signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() {
    return InterruptFlag != 0;
}

}  // namespace console
