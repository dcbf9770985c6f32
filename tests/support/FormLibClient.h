// Loads a built FormLib module the way the host does and exposes its table.
#pragma once

#include <string>

#include "contracts/FormLib.h"
#include "platform/System.h"

struct FormLibClient {
    platform::Module Module = nullptr;
    FormGetVersionFn GetVersion = nullptr;
    FormMainInitsFn MainInits = nullptr;
    FormDeleteAllFn DeleteAll = nullptr;
    FormOps Ops = {};

    // Loads the module and resolves the three exports by their decorated names.
    bool Load(const std::string& path);
    // Load plus _FormMainInits@8.
    bool Bind(const std::string& path);
    void Unload();
    ~FormLibClient() { Unload(); }
};

// Path of a built plug-in: the "Plug" folder beside the test program.
std::string PluginPath(const char* baseName);
