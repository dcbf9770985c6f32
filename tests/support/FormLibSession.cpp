/*
 * A bound plug-in with its information already fetched. Open runs the host's order of open, header
 * and directory. ToMemory and ToChunks extract one entry, either into a buffer or through a
 * ChunkPipe.
 */
#include "FormLibSession.h"

#include "ChunkPipe.h"

FormLibSession::FormLibSession(const char* plugin) {
    Ready = Bind(PluginPath(plugin));
    // GetInfo comes right after binding; before it, the plug-in refuses archive calls.
    if (Ready) Ops.GetInfo(&Info);
}

bool FormLibSession::Open(const std::string& path, std::vector<FileEntry>* entries) {
    uint32_t count = 0;
    if (!Ops.OpenArchiveFile(path.c_str()) || !Ops.ReadHeader(&count)) return false;
    // ReadDirectory may report fewer entries than the header did; the resize trims the unused
    // ones.
    entries->assign(count, FileEntry());
    if (!Ops.ReadDirectory(&count, entries->data())) return false;
    entries->resize(count);
    return true;
}

bool FormLibSession::ToMemory(const FileEntry& entry, std::vector<uint8_t>* data) {
    // The 0xEE fill leaves any bytes the plug-in did not write easy to spot.
    data->assign(entry.UnpackedSize, 0xEE);
    return Ops.ExtractEntry(&entry, nullptr, data->data());
}

std::vector<uint32_t> FormLibSession::ToChunks(const FileEntry& entry, std::vector<uint8_t>* data,
                                               bool* ok) {
    ChunkPipe pipe;
    data->clear();
    if (!pipe.Ready()) {
        *ok = false;
        return {};
    }
    *ok = Ops.ExtractEntry(&entry, pipe.WriteEnd(), nullptr);
    return pipe.TakeChunks(data);
}
