/*
 * One class with two builds chosen at compile time. On Windows, a single-instance message-mode
 * named pipe is created, and its write end is opened by this same process. Elsewhere, a SEQPACKET
 * socket pair is used, with its descriptors wrapped as HANDLE values. In both, every read returns
 * exactly one earlier write, so TakeChunks, which drains without blocking, lists the write sizes
 * in order. Ready stays false when setup fails.
 */
#include "ChunkPipe.h"

#ifdef _WIN32

#include <stdio.h>

ChunkPipe::ChunkPipe() {
    // The process id together with a per-process serial gives each pipe a distinct name, so pipes
    // made one after another, or by parallel test processes, do not collide.
    static int serial = 0;
    wchar_t name[64];
    swprintf(name, 64, L"\\\\.\\pipe\\tez-chunks-%lu-%d", GetCurrentProcessId(), ++serial);
    const DWORD buffer = 1 << 20;
    readEnd = CreateNamedPipeW(name, PIPE_ACCESS_INBOUND, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE,
                               1, buffer, buffer, 0, nullptr);
    // On failure writeEnd stays null and ready stays false; the destructor checks both handles.
    if (readEnd == INVALID_HANDLE_VALUE) return;
    // OPEN_EXISTING connects this process to the pipe instance just created, as the only client.
    writeEnd = CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ready = writeEnd != INVALID_HANDLE_VALUE;
}

ChunkPipe::~ChunkPipe() {
    if (writeEnd && writeEnd != INVALID_HANDLE_VALUE) CloseHandle(writeEnd);
    if (readEnd && readEnd != INVALID_HANDLE_VALUE) CloseHandle(readEnd);
}

std::vector<uint32_t> ChunkPipe::TakeChunks(std::vector<uint8_t>* data) {
    std::vector<uint32_t> sizes;
    // A 1 MiB buffer is too large for the stack, so it is static and shared by all calls.
    static uint8_t message[1 << 20];
    for (;;) {
        DWORD available = 0;
        // Peeking first stops the loop on an empty pipe, where ReadFile would otherwise block.
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) || available == 0)
            break;
        DWORD got = 0;
        if (!ReadFile(readEnd, message, sizeof message, &got, nullptr)) break;
        sizes.push_back(got);
        data->insert(data->end(), message, message + got);
    }
    return sizes;
}

#else

#include <stdint.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// fd is shifted by one so that descriptor 0 does not become a null HANDLE: fd 5 becomes 6, and
// Unwrap gives 5 back.
HANDLE Wrap(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd) + 1);
}
int Unwrap(HANDLE h) {
    return static_cast<int>(reinterpret_cast<intptr_t>(h) - 1);
}
}  // namespace

ChunkPipe::ChunkPipe() {
    int fds[2];
    // On failure the handles stay null and ready false, so the destructor closes nothing.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return;
    int size = 1 << 20;
    setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    readEnd = Wrap(fds[0]);
    writeEnd = Wrap(fds[1]);
    ready = true;
}

ChunkPipe::~ChunkPipe() {
    if (ready) {
        close(Unwrap(readEnd));
        close(Unwrap(writeEnd));
    }
}

std::vector<uint32_t> ChunkPipe::TakeChunks(std::vector<uint8_t>* data) {
    std::vector<uint32_t> sizes;
    static uint8_t message[1 << 20];
    for (;;) {
        // MSG_DONTWAIT makes an empty queue return -1 instead of blocking; each successful recv is
        // one packet, that is, one write.
        ssize_t got = recv(Unwrap(readEnd), message, sizeof message, MSG_DONTWAIT);
        if (got <= 0) break;
        sizes.push_back(static_cast<uint32_t>(got));
        data->insert(data->end(), message, message + got);
    }
    return sizes;
}

#endif
