/*
 * Load opens the module and resolves three exports. Bind also calls MainInits with the program
 * folder to fill Ops. Unload calls DeleteAll before closing the module and then clears every
 * field, so Load can be called again.
 */
#include "FormLibClient.h"

#include "TestFiles.h"

bool FormLibClient::Load(const std::string& path) {
    // Unloading first releases any module an earlier Load left open.
    Unload();
    Module = platform::OpenModule(path.c_str());
    if (!Module) return false;
    GetVersion =
        reinterpret_cast<FormGetVersionFn>(platform::FindExport(Module, FORM_GET_VERSION_EXPORT));
    MainInits =
        reinterpret_cast<FormMainInitsFn>(platform::FindExport(Module, FORM_MAIN_INITS_EXPORT));
    DeleteAll =
        reinterpret_cast<FormDeleteAllFn>(platform::FindExport(Module, FORM_DELETE_ALL_EXPORT));
    return GetVersion && MainInits && DeleteAll;
}

bool FormLibClient::Bind(const std::string& path) {
    // The && skips MainInits when Load failed.
    return Load(path) && MainInits(ProgramFolder().c_str(), &Ops);
}

void FormLibClient::Unload() {
    if (!Module) return;
    if (DeleteAll) DeleteAll();
    platform::CloseModule(Module);
    Module = nullptr;
    GetVersion = nullptr;
    MainInits = nullptr;
    DeleteAll = nullptr;
    Ops = FormOps();
}

std::string PluginPath(const char* baseName) {
    // For example, ProgramFolder, then "Plug", a separator, baseName and the platform's module
    // suffix.
    return ProgramFolder() + "Plug" + Separator + baseName + platform::ModuleSuffix();
}
