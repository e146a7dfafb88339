// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

class TlsModule;

// The TLS module opened with dlopen the first time a TLS endpoint is used, so
// a program that only talks to its local engine never maps OpenSSL. Looked for
// beside the executable (a build tree), then in the installed module folder,
// found from the executable's own folder so that a moved prefix still works.
//
// A loaded module is kept until the process ends: OpenSSL does not support
// being unloaded.
class TlsLibrary {
public:
    static constexpr const char* kFileName = "vexel-tls.so";

    // Opens the module at `path`; module() is null when that failed.
    explicit TlsLibrary(const std::string& path);
    TlsLibrary(const TlsLibrary&) = delete;
    TlsLibrary& operator=(const TlsLibrary&) = delete;

    // The program's module, opened at the first call and kept. Thread: any
    // thread.
    static const TlsLibrary& shared();

    const TlsModule* module() const { return m_module; }
    // Why the module could not be loaded: "TLS support missing: <reason>".
    const std::string& error() const { return m_error; }

private:
    const TlsModule* m_module = nullptr;
    std::string m_error;
};

}  // namespace vexel
