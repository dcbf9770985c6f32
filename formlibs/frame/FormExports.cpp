// The three exports and the ten forwarding functions of every FormLib.
#include <new>

#include "FormReader.h"

namespace {

// The one reader object behind every forwarding function; it is null before FormMainInits succeeds
// and again after FormDeleteAll.
CFormReader* Reader = nullptr;

// A slot called after _FormDeleteAll@0 finds no object; it fails instead of crashing.
FormInfo* TEZ_STDCALL GetInfo(FormInfo* info) {
    return Reader ? Reader->GetInfo(info) : info;
}
bool TEZ_STDCALL OpenArchiveFile(const char* path) {
    return Reader && Reader->OpenArchiveFile(path);
}
bool TEZ_STDCALL ReadHeader(uint32_t* count) {
    return Reader && Reader->ReadHeader(count);
}
bool TEZ_STDCALL ReadDirectory(uint32_t* count, FileEntry* entries) {
    return Reader && Reader->ReadDirectory(count, entries);
}
bool TEZ_STDCALL ExtractEntry(const FileEntry* entry, HANDLE out, void* memory) {
    return Reader && Reader->ExtractEntry(entry, out, memory);
}
bool TEZ_STDCALL CloseArchiveFile() {
    return Reader && Reader->CloseArchiveFile();
}
const char* TEZ_STDCALL GetMessageText() {
    // Without an object the host still gets a message pointer: the generic error text.
    return Reader ? Reader->GetMessageText() : MsgError;
}
const char* TEZ_STDCALL GetAboutText() {
    return Reader ? Reader->GetAboutText() : "";
}
bool TEZ_STDCALL ShowOptions(uint32_t first, uint32_t second) {
    return Reader && Reader->ShowOptions(first, second);
}
uint32_t TEZ_STDCALL SetBufferSize(uint32_t size) {
    // Without an object the size is echoed back, the same answer the reader's own SetBufferSize
    // gives.
    return Reader ? Reader->SetBufferSize(size) : size;
}

}  // namespace

extern "C" {

TEZ_EXPORT uint32_t TEZ_STDCALL FormGetVersion() {
    return FormContractVersion;
}

// A repeated call keeps the existing object, so a reader with an open archive survives a second
// init; every call refills all ten slots of ops.
TEZ_EXPORT bool TEZ_STDCALL FormMainInits(const char* /*pluginFolder*/, FormOps* ops) {
    if (!ops) return false;
    if (!Reader) {
        Reader = CreateFormReader();
        // If creation fails, ops is left untouched and no object exists, so every slot keeps its
        // null-object answer.
        if (!Reader) return false;
    }
    ops->GetInfo = GetInfo;
    ops->OpenArchiveFile = OpenArchiveFile;
    ops->ReadHeader = ReadHeader;
    ops->ReadDirectory = ReadDirectory;
    ops->ExtractEntry = ExtractEntry;
    ops->CloseArchiveFile = CloseArchiveFile;
    ops->GetMessageText = GetMessageText;
    ops->GetAboutText = GetAboutText;
    ops->ShowOptions = ShowOptions;
    ops->SetBufferSize = SetBufferSize;
    return true;
}

// Returns false when there is nothing to delete, so a second call reports failure; after deletion
// the slots fall back to their null-object answers until FormMainInits runs again.
TEZ_EXPORT bool TEZ_STDCALL FormDeleteAll() {
    if (!Reader) return false;
    delete Reader;
    Reader = nullptr;
    return true;
}

}  // extern "C"
