// Modules, folders and the program's own location.
#pragma once

#include <stddef.h>

namespace platform {

typedef void* Module;

Module OpenModule(const char* path);
// Looks an export up by its decorated 32-bit name ("_FormMainInits@8"); native
// builds export the plain name ("FormMainInits") and the lookup maps it.
void* FindExport(Module module, const char* decoratedName);
void CloseModule(Module module);
// The file name of modules on this system: ".dll" on Windows, ".so" natively.
const char* ModuleSuffix();

// Full path of the running program, Windows-1251.
bool ProgramPath(char* out, size_t capacity);
// Full path of the module (program, DLL or shared object) whose code or data
// holds address, Windows-1251.
bool ModulePathOf(const void* address, char* out, size_t capacity);
bool SetCurrentFolder(const char* path);

// True when the folder exists afterwards (made now or there before).
bool CreateFolder(const char* path);
// Removes an empty folder.
bool RemoveFolder(const char* path);

// Calls visit for each entry of folder whose name matches pattern ("*.dll";
// case-insensitive; "*" and "?" wildcards). visit returns false to stop early.
// Names that have no Windows-1251 form are skipped: no path could reach them.
enum class ListResult { Done, Failed };
typedef bool (*ListVisitor)(const char* name, bool isFolder, void* context);
ListResult ListFolder(const char* folder, const char* pattern, ListVisitor visit, void* context);

// A folder for temporary files, ending with a separator.
bool TempFolder(char* out, size_t capacity);

}  // namespace platform
