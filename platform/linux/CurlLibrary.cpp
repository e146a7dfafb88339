// SPDX-License-Identifier: MIT
#include "platform/linux/CurlLibrary.h"

#include <dlfcn.h>

namespace vexel {

// Opens a curl library at run time and fills the public function pointers, which callers may use
// only when loaded() is true. The constructor opens the file, resolves each name through find()
// and runs curl's global set-up last; the step that fails leaves its reason in m_error. system()
// shares one such object across the process.
CurlLibrary::CurlLibrary(const std::string& fileName) {
    void* handle = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = ::dlerror();
        m_error = error != nullptr ? error : "cannot open " + fileName;
        return;
    }
    CURLcode (*globalInit)(long) = nullptr;
    // The chain stops at the first missing name, so m_error names that one and the pointers after
    // it stay null.
    m_loaded = find(handle, "curl_global_init", globalInit) &&
               find(handle, "curl_easy_init", easyInit) &&
               find(handle, "curl_easy_setopt", easySetopt) &&
               find(handle, "curl_easy_perform", easyPerform) &&
               find(handle, "curl_easy_getinfo", easyGetinfo) &&
               find(handle, "curl_easy_cleanup", easyCleanup);
    // Done once here, so later transfers on several threads need no global
    // set-up of their own.
    if (m_loaded && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        m_loaded = false;
        m_error = "curl_global_init failed";
    }
}

const CurlLibrary& CurlLibrary::system() {
    // Initialised once even when several threads arrive together. A failed load is kept too, so
    // later calls do not try again.
    static const CurlLibrary library("libcurl.so.4");
    return library;
}

template <typename Function>
bool CurlLibrary::find(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    if (function == nullptr) {
        m_error = std::string(name) + " not found in libcurl";
        return false;
    }
    return true;
}

}  // namespace vexel
