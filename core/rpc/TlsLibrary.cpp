// SPDX-License-Identifier: MIT
#include "core/rpc/TlsLibrary.h"
#include <filesystem>
#include <system_error>

#include <dlfcn.h>

#include "core/rpc/TlsModule.h"

namespace vexel {

namespace {

std::filesystem::path ownFolder() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    // A failed read gives an empty path instead of an exception.
    return error ? std::filesystem::path() : path.parent_path();
}

}  // namespace

TlsLibrary::TlsLibrary(const std::string& path) {
    // RTLD_NOW makes unresolved symbols fail here, where the error can be reported, and not at a
    // later call. The handle is not closed after success, because m_module points into the loaded
    // library.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror() clears its message when read, so it is called once and the pointer kept.
        const char* error = ::dlerror();
        m_error = "TLS support missing: " + (error != nullptr ? std::string(error) : path);
        return;
    }
    using Entry = const TlsModule* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, kTlsModuleEntry));
    if (entry == nullptr) {
        m_error = "TLS support missing: " + std::string(kTlsModuleEntry) + " not found in " + path;
        return;
    }
    m_module = entry();
}

const TlsLibrary& TlsLibrary::shared() {
    // A static local is initialised once, even with several threads; a failed load is therefore
    // kept and not tried again in this run.
    static const TlsLibrary library = [] {
        const std::filesystem::path folder = ownFolder();
        const std::filesystem::path beside = folder / kFileName;
        // A module beside the program wins over the one in the module folder.
        if (std::filesystem::exists(beside)) {
            return TlsLibrary(beside.string());
        }
        return TlsLibrary((folder / VEXEL_MODULE_DIR_FROM_BIN / kFileName).string());
    }();
    return library;
}

}  // namespace vexel
