// An output handle that keeps write boundaries, so a test can see the chunk sizes
// an extraction writes: a message-mode pipe on Windows, a SEQPACKET socket natively.
#pragma once

#include <stdint.h>

#include <vector>

#include "contracts/Contract.h"

class ChunkPipe {
public:
    ChunkPipe();
    ~ChunkPipe();
    bool Ready() const { return ready; }
    HANDLE WriteEnd() const { return writeEnd; }
    // Sizes of the writes so far, in order; the bytes are appended to data.
    std::vector<uint32_t> TakeChunks(std::vector<uint8_t>* data);

private:
    HANDLE writeEnd = nullptr;
    HANDLE readEnd = nullptr;
    bool ready = false;
};
