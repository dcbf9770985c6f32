// The format plug-in (FormLib) contract: three exports, ten operations, two records.
// Layouts are fixed to the byte for the 32-bit target.
#pragma once

#include "Contract.h"

// Each state is its own bit so states combine with "|". The readers check FileOpened before
// ReadHeader and HeaderRead before ReadDirectory, and they set HeaderRead and DirectoryRead only
// on success.
enum FormState : uint32_t {
    InfoGiven = 1,
    FileOpened = 2,
    HeaderRead = 4,
    DirectoryRead = 8,
};

// The one-byte HasHeader is followed by three padding bytes, so on 32-bit targets GameCount sits
// at 8. Every later field is 4 bytes, so nothing else is padded.
struct FormInfo {
    uint32_t Version;
    uint8_t HasHeader;
    uint32_t GameCount;
    const char* ShortName;
    const char* Filter;
    const char* Games;
};

// The fields hold no pointers and every one after Name and Extension is 4-byte aligned, so the
// layout is the same on every target: 4 + 260 = 264, 264 + 260 = 524, then five 4-byte fields end
// at 544.
struct FileEntry {
    uint32_t Index;
    char Name[260];
    char Extension[260];
    uint32_t Offset;
    uint32_t StoredSize;
    uint32_t UnpackedSize;
    uint32_t Compressed;
    uint32_t Extra;
};

struct FormOps {
    FormInfo*(TEZ_STDCALL* GetInfo)(FormInfo* info);
    bool(TEZ_STDCALL* OpenArchiveFile)(const char* path);
    bool(TEZ_STDCALL* ReadHeader)(uint32_t* count);
    // On entry *count is the number ReadHeader gave. The array must hold that many entries, and a
    // reader may lower it when it skips records.
    bool(TEZ_STDCALL* ReadDirectory)(uint32_t* count, FileEntry* entries);
    bool(TEZ_STDCALL* ExtractEntry)(const FileEntry* entry, HANDLE out, void* memory);
    bool(TEZ_STDCALL* CloseArchiveFile)();
    const char*(TEZ_STDCALL* GetMessageText)();
    const char*(TEZ_STDCALL* GetAboutText)();
    bool(TEZ_STDCALL* ShowOptions)(uint32_t first, uint32_t second);
    uint32_t(TEZ_STDCALL* SetBufferSize)(uint32_t size);
};

typedef uint32_t(TEZ_STDCALL* FormGetVersionFn)();
typedef bool(TEZ_STDCALL* FormMainInitsFn)(const char* pluginFolder, FormOps* ops);
typedef bool(TEZ_STDCALL* FormDeleteAllFn)();

// Exported names as the host looks them up (decorated 32-bit stdcall names).
#define FORM_GET_VERSION_EXPORT "_FormGetVersion@0"
// The "@8" suffix counts argument bytes: two 4-byte pointers on the 32-bit target.
#define FORM_MAIN_INITS_EXPORT "_FormMainInits@8"
#define FORM_DELETE_ALL_EXPORT "_FormDeleteAll@0"

const uint32_t FormContractVersion = 1;

static_assert(sizeof(FileEntry) == 544, "FileEntry is 544 bytes");
static_assert(offsetof(FileEntry, Name) == 4, "FileEntry.Name");
static_assert(offsetof(FileEntry, Extension) == 264, "FileEntry.Extension");
static_assert(offsetof(FileEntry, Offset) == 524, "FileEntry.Offset");
static_assert(offsetof(FileEntry, StoredSize) == 528, "FileEntry.StoredSize");
static_assert(offsetof(FileEntry, UnpackedSize) == 532, "FileEntry.UnpackedSize");
static_assert(offsetof(FileEntry, Compressed) == 536, "FileEntry.Compressed");
static_assert(offsetof(FileEntry, Extra) == 540, "FileEntry.Extra");

#if TEZ_CONTRACT_32BIT
// These layouts hold pointers, so they are fixed only where pointers are 4 bytes.
static_assert(sizeof(FormInfo) == 24, "FormInfo is 24 bytes");
static_assert(offsetof(FormInfo, HasHeader) == 4, "FormInfo.HasHeader");
static_assert(offsetof(FormInfo, GameCount) == 8, "FormInfo.GameCount");
static_assert(offsetof(FormInfo, ShortName) == 12, "FormInfo.ShortName");
static_assert(offsetof(FormInfo, Filter) == 16, "FormInfo.Filter");
static_assert(offsetof(FormInfo, Games) == 20, "FormInfo.Games");
// The slot order is part of the contract: a plug-in fills each pointer by position.
static_assert(sizeof(FormOps) == 40, "FormOps is ten 32-bit slots");
static_assert(offsetof(FormOps, ExtractEntry) == 16, "FormOps slot 4");
static_assert(offsetof(FormOps, SetBufferSize) == 36, "FormOps slot 9");
#endif
