// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <curl/curl.h>

namespace vexel {

// libcurl opened with dlopen when a transfer first needs it, so a program that
// never fetches never maps libcurl and the TLS and authentication libraries
// that come with it. The functions the program calls are looked up by name.
//
// A loaded library is kept until the process ends: libcurl and its TLS
// library do not support being unloaded.
class CurlLibrary {
public:
    // Opens `fileName` and looks up the functions; loaded() tells whether
    // every one was found.
    explicit CurlLibrary(const std::string& fileName);
    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;

    // The system's libcurl ("libcurl.so.4"), opened at the first call and
    // kept. Thread: any thread.
    static const CurlLibrary& system();

    bool loaded() const { return m_loaded; }
    // Why the library could not be loaded, for the log.
    const std::string& error() const { return m_error; }

    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;

private:
    // Finds `name` in the opened library; false (and the error noted) when absent.
    template <typename Function>
    bool find(void* handle, const char* name, Function& function);

    bool m_loaded = false;
    std::string m_error;
};

}  // namespace vexel
