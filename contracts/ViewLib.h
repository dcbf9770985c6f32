// The view plug-in (ViewLib) contract: three exports, six operations, one record.
#pragma once

#include "Contract.h"

// These are the values for SetSource's mode argument.
enum ViewSourceMode : int32_t {
    SourceMemory = 1,
    SourceFile = 2,
};

// How the host is to deliver an entry (ViewInfo.SourceMethod).
enum ViewSourceMethod : int32_t {
    // Each method is its own bit, distinct from 1 and 2.
    MethodMemory = 1,
    MethodFile = 2,
    MethodBySize = 4,
};

// Pointers and 4-byte integers alternate, so on 32-bit targets no field is padded and the record
// is 24 bytes.
struct ViewInfo {
    const char* Name;
    int32_t GroupCount;
    const char* Group;
    uint32_t ExtensionCount;
    const char* Extensions;
    int32_t SourceMethod;
};

struct ViewOps {
    ViewInfo*(TEZ_STDCALL* GetInfo)(ViewInfo* info);
    bool(TEZ_STDCALL* SetSource)(int32_t mode, uint32_t length, void* memory, const char* path,
                                 const char* extension);
    // Off Windows, HINSTANCE and HWND are opaque void pointers, so the signature builds there
    // unchanged.
    bool(TEZ_STDCALL* Show)(HINSTANCE instance, HWND owner);
    const char*(TEZ_STDCALL* GetMessageText)();
    const char*(TEZ_STDCALL* GetAboutText)();
    bool(TEZ_STDCALL* ShowOptions)(HINSTANCE instance, HWND owner);
};

typedef uint32_t(TEZ_STDCALL* ViewGetVersionFn)();
typedef bool(TEZ_STDCALL* ViewMainInitsFn)(const char* pluginFolder, ViewOps* ops);
typedef bool(TEZ_STDCALL* ViewDeleteAllFn)();

// These are 32-bit stdcall decorations: "@8" covers the folder path and the ops pointer, and "@0"
// means no arguments.
#define VIEW_GET_VERSION_EXPORT "_ViewGetVersion@0"
#define VIEW_MAIN_INITS_EXPORT "_ViewMainInits@8"
#define VIEW_DELETE_ALL_EXPORT "_ViewDeleteAll@0"

const uint32_t ViewContractVersion = 1;

#if TEZ_CONTRACT_32BIT
// ViewOps and ViewInfo hold pointers, so their sizes are checked only on the 32-bit target.
static_assert(sizeof(ViewInfo) == 24, "ViewInfo is 24 bytes");
static_assert(offsetof(ViewInfo, GroupCount) == 4, "ViewInfo.GroupCount");
static_assert(offsetof(ViewInfo, Group) == 8, "ViewInfo.Group");
static_assert(offsetof(ViewInfo, ExtensionCount) == 12, "ViewInfo.ExtensionCount");
static_assert(offsetof(ViewInfo, Extensions) == 16, "ViewInfo.Extensions");
static_assert(offsetof(ViewInfo, SourceMethod) == 20, "ViewInfo.SourceMethod");
static_assert(sizeof(ViewOps) == 24, "ViewOps is six 32-bit slots");
static_assert(offsetof(ViewOps, ShowOptions) == 20, "ViewOps slot 5");
#endif
