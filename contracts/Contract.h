// Common ground of the plug-in contracts: calling convention, the Win32 handle
// types, and the one-byte bool that crosses between host and plug-ins.
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#include <windows.h>
#define TEZ_STDCALL __stdcall
#define TEZ_EXPORT
#else
// Natively the same code builds as shared objects; the handles are opaque there.
typedef void* HANDLE;
typedef void* HINSTANCE;
typedef void* HWND;
#define TEZ_STDCALL
#define TEZ_EXPORT __attribute__((visibility("default")))
#endif

static_assert(sizeof(bool) == 1, "bool crosses the contract as one byte");

#if defined(_WIN32) && !defined(_WIN64)
#define TEZ_CONTRACT_32BIT 1
#else
#define TEZ_CONTRACT_32BIT 0
#endif
