// A plug-in for the host's tests. The build defines what it is: FAKE_FORM and/or
// FAKE_VIEW for the kinds it exports, FAKE_VERSION, FAKE_INIT_FAILS,
// FAKE_NO_DELETE, FAKE_SIX_GAMES. Every init and delete call is logged to
// "fakes.log" in the plug-in folder that init was given, so a test can tell what
// the host called.
#include <stdio.h>
#include <string.h>

#include <string>

#include "contracts/FormLib.h"
#include "contracts/ViewLib.h"

#ifndef FAKE_VERSION
#define FAKE_VERSION 1
#endif

namespace {

std::string LogPath;

// Opens the log in append mode for each line and closes it at once, so lines from several fakes
// sharing one fakes.log stay in call order; FAKE_LIBRARY at the head of each line tells the fakes
// apart. Nothing is written before an init call has set LogPath.
void Log(const char* what) {
    if (LogPath.empty()) return;
    FILE* log = fopen(LogPath.c_str(), "ab");
    if (!log) return;
    fprintf(log, "%s %s\n", FAKE_LIBRARY, what);
    fclose(log);
}

// The folder is joined straight to "fakes.log", so init must be given a folder that already ends
// in a separator; off Windows each backslash becomes a slash so the same folder text opens there
// too.
void StartLog(const char* folder) {
    LogPath = std::string(folder) + "fakes.log";
#ifndef _WIN32
    for (char& c : LogPath) {
        if (c == '\\') c = '/';
    }
#endif
}

// Both the FormLib and the ViewLib message op return this text, so a test sees it whichever kind
// failed.
const char* const Refused = "Фальшивый плагин ничего не открывает.";

}  // namespace

#ifdef FAKE_FORM
namespace {

// True only between a successful init and the next delete; FormDeleteAll hands it back, so a
// second delete without a new init returns false.
bool FormBound = false;

FormInfo* TEZ_STDCALL FormInfoOp(FormInfo* info) {
    info->Version = 0x04030201;
    info->HasHeader = 1;
#ifdef FAKE_SIX_GAMES
    info->GameCount = 6;
    // Six names separated by NULs, matching GameCount 6; the literal's own terminator ends the
    // last one.
    info->Games = "Game 1\0Game 2\0Game 3\0Game 4\0Game 5\0Game 6";
#else
    info->GameCount = 1;
    info->Games = "Fake Game";
#endif
    // Skips the first five characters of FAKE_LIBRARY, so the build must give a library name
    // longer than five characters.
    info->ShortName = FAKE_LIBRARY + 5;
    info->Filter = "Fake(.fake)+*.fake+";
    return info;
}
bool TEZ_STDCALL FormOpen(const char*) {
    return false;
}
// Zeroes the count before failing, so a caller that reads it after the failure sees 0 entries.
bool TEZ_STDCALL FormHeader(uint32_t* count) {
    *count = 0;
    return false;
}
bool TEZ_STDCALL FormDirectory(uint32_t*, FileEntry*) {
    return false;
}
bool TEZ_STDCALL FormExtract(const FileEntry*, HANDLE, void*) {
    return false;
}
bool TEZ_STDCALL FormClose() {
    return false;
}
const char* TEZ_STDCALL FormMessage() {
    return Refused;
}
const char* TEZ_STDCALL FormAbout() {
    return "Фальшивый плагин форматов.";
}
bool TEZ_STDCALL FormOptions(uint32_t, uint32_t) {
    return false;
}
// Accepts any buffer size the host asks for and returns it unchanged.
uint32_t TEZ_STDCALL FormBuffer(uint32_t size) {
    return size;
}

}  // namespace

extern "C" {

TEZ_EXPORT uint32_t TEZ_STDCALL FormGetVersion() {
    return FAKE_VERSION;
}

// The call is logged before anything can fail, so even a FAKE_INIT_FAILS build leaves its "form
// init" line.
TEZ_EXPORT bool TEZ_STDCALL FormMainInits(const char* folder, FormOps* ops) {
    StartLog(folder);
    Log((std::string("form init ") + folder).c_str());
    const FormOps table = {FormInfoOp, FormOpen,    FormHeader, FormDirectory, FormExtract,
                           FormClose,  FormMessage, FormAbout,  FormOptions,   FormBuffer};
#ifdef FAKE_INIT_FAILS
    // Fails as a plug-in without memory does: the caller's table stays unwritten.
    (void)table;
    (void)ops;
    // Returns before FormBound is set, so a later FormDeleteAll reports false.
    return false;
#else
    *ops = table;
    FormBound = true;
    return true;
#endif
}

#ifndef FAKE_NO_DELETE
// A FAKE_NO_DELETE build leaves out this export entirely, not just its body.
TEZ_EXPORT bool TEZ_STDCALL FormDeleteAll() {
    Log("form delete");
    bool was = FormBound;
    FormBound = false;
    return was;
}
#endif

}  // extern "C"
#endif

#ifdef FAKE_VIEW
namespace {

bool ViewBound = false;

ViewInfo* TEZ_STDCALL ViewInfoOp(ViewInfo* info) {
    info->Name = FAKE_LIBRARY + 5;
    info->GroupCount = 1;
    info->Group = "Many";
    info->ExtensionCount = 2;
    // Two NUL-separated extensions, matching ExtensionCount 2.
    info->Extensions = "wav\0ogg";
    info->SourceMethod = MethodMemory;
    return info;
}
bool TEZ_STDCALL ViewSource(int32_t, uint32_t, void*, const char*, const char*) {
    return false;
}
bool TEZ_STDCALL ViewShow(HINSTANCE, HWND) {
    return false;
}
const char* TEZ_STDCALL ViewMessage() {
    return Refused;
}
const char* TEZ_STDCALL ViewAbout() {
    return "Фальшивый плагин просмотра.";
}
bool TEZ_STDCALL ViewOptions(HINSTANCE, HWND) {
    return false;
}

}  // namespace

extern "C" {

TEZ_EXPORT uint32_t TEZ_STDCALL ViewGetVersion() {
    return FAKE_VERSION;
}

TEZ_EXPORT bool TEZ_STDCALL ViewMainInits(const char* folder, ViewOps* ops) {
    StartLog(folder);
    Log((std::string("view init ") + folder).c_str());
    *ops = {ViewInfoOp, ViewSource, ViewShow, ViewMessage, ViewAbout, ViewOptions};
    ViewBound = true;
    return true;
}

// Logs the call and returns whether the matching init had bound the ops; a second call returns
// false.
TEZ_EXPORT bool TEZ_STDCALL ViewDeleteAll() {
    Log("view delete");
    bool was = ViewBound;
    ViewBound = false;
    return was;
}

}  // extern "C"
#endif
